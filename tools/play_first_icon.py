#!/usr/bin/env python3
"""Plays the first story icon on a game binary, headless, from a fresh user folder: the tutorial,
the menu's play button, each right color of the icon (read from the game's state dump), then
checks the win and that the run logged no error.

  tools/play_first_icon.py BINARY [--expect-data DIR] [GAME OPTION...]

--expect-data DIR: the game must read its data folder from DIR (an installed tree finds it
from the binary's own location). Other options go to the game (--app-data DIR, ...).
Exit status 0 when the icon was won, 1 with the reason otherwise.
"""
import json
import os
import select
import subprocess
import sys
import tempfile

TUTORIAL = (
    "until IntroPhrase/NextStepButton interactable 10\nwait 1\npress NextStepButton\n"
    "until Bart/Palette/6 interactable 5\npress Bart/Palette/6\n"
    "until LivesTip/NextStepButton interactable 5\nkey Enter\n"
    "until PowerUpsTip/NextStepButton interactable 5\nkey Enter\n"
    "until PlayButton interactable 5\nwait 1\npress PlayButton\nwait 2.5\n"
)


class Game:
    def __init__(self, args):
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.err)
        self.buffer = b""

    def send(self, text):
        self.proc.stdin.write(text.encode())
        self.proc.stdin.flush()

    def dump(self, timeout=60):
        self.send("dump -\n")
        while b"\n" not in self.buffer:
            ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
            chunk = os.read(self.proc.stdout.fileno(), 1 << 16) if ready else b""
            if not chunk:
                fail("the game sent no state dump" + self.stderr_tail())
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def quit(self):
        self.send("quit\n")
        self.proc.stdin.close()
        status = self.proc.wait(timeout=60)
        if status != 0:
            fail(f"the game exited with status {status}" + self.stderr_tail())

    def stderr_tail(self):
        self.err.seek(0)
        return "\n" + self.err.read().decode(errors="replace")[-3000:]


def fail(why):
    print("play_first_icon: " + why, file=sys.stderr)
    sys.exit(1)


def main():
    args = sys.argv[1:]
    if not args:
        fail("usage: play_first_icon.py BINARY [--expect-data DIR] [GAME OPTION...]")
    binary, rest, expect_data = args[0], [], None
    i = 1
    while i < len(args):
        if args[i] == "--expect-data" and i + 1 < len(args):
            expect_data = os.path.realpath(args[i + 1])
            i += 2
        else:
            rest.append(args[i])
            i += 1
    with tempfile.TemporaryDirectory() as user:
        game = Game([binary, "--headless", "--fixed-step", "0.05", "--seed", "11",
                     "--window", "270x480", "--script", "-", "--data-dir", user] + rest)
        game.send(TUTORIAL)
        state = game.dump()
        app_data = state["sections"]["app"]["app_data"]
        if expect_data and os.path.realpath(app_data or "") != expect_data:
            fail(f"the game read its data from {app_data!r}, not {expect_data!r}")
        icon = state["sections"]["game"].get("icon")
        if state["sections"]["game"].get("iconNumber") != 1 or not isinstance(icon, dict):
            fail("the first story icon did not open; errors: " + json.dumps(state.get("errors"))[:2000])
        for color in icon["resultColors"]:
            game.send(f"press Palette/{color}\nwait 0.6\n")
        game.send("wait 0.8\nuntil NextButton interactable 5\n")
        state = game.dump()
        ends = [e for e in state["sections"].get("analytics", []) if e.get("name") == "levelEnd"]
        if len(ends) != 1:
            fail(f"the icon {icon['name']} was not won ({len(ends)} levelEnd events)")
        if state.get("errors"):
            fail("the run logged errors: " + json.dumps(state["errors"])[:2000])
        game.quit()
        print(f"play_first_icon: won {icon['name']} with {len(icon['resultColors'])} colors, "
              f"data from {app_data}")


if __name__ == "__main__":
    main()
