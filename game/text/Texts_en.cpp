// English: the game's own words.
#include "game/text/Texts.h"

namespace Tintwise::Texts {

// Builds a new table on each call, which AddLanguages moves into the string service. The keys are
// what code passes to Tr, so renaming one here means changing its callers and the other languages'
// tables too. "language.name" is the exception: AddLanguages reads it directly, as the name this
// language is listed under. Some keys share a wording, such as "lives.gained" and "wheel.won", or
// "game.level" and "shop.level", yet stay separate entries: editing one leaves the other as it
// was.
engine::text::Strings::Table English() {
  // {0} stands for the phrase's first argument and has to survive any rewording, or the number
  // vanishes from the text. English needs two plural forms: a count of 1 takes "|one" and gives
  // "+1 LIFE!", while 0 or 3 takes "|other" and gives "+3 LIVES!" for 3. The <br> marks set the
  // line breaks by hand, so a longer wording needs its breaks placed anew. Neighbouring literals
  // join with nothing between them, which is why pieces such as "costs a " end in a space. The
  // leading spaces of "lives.spin_now" are part of its text.
  return {
      {"language.name", "English"},
      // Main menu
      {"menu.play", "PLAY"},
      {"menu.challenges", "CHALLENGES"},
      {"menu.shop", "SHOP"},
      {"menu.more_games", "MORE GAMES"},
      {"lives.gained|one", "+{0} LIFE!"},
      {"lives.gained|other", "+{0} LIVES!"},
      // Settings
      {"settings.title", "SETTINGS"},
      {"settings.sound", "Sound"},
      {"settings.color_blind", "Color-blind symbols"},
      {"settings.language", "Language"},
      {"settings.tutorial", "TUTORIAL"},
      {"settings.reset", "RESET PROGRESS"},
      {"settings.disclaimer", "DISCLAIMER"},
      {"settings.reset_done", "Progress reset"},
      {"reset.title", "RESET?"},
      {"reset.question",
       "Start again from the first icon?<br>Levels and challenge icons<br>go back to the start."},
      {"reset.ok", "RESET"},
      {"reset.cancel", "CANCEL"},
      // Disclaimer
      {"disclaimer.title", "DISCLAIMER"},
      {"disclaimer.about",
       "Tintwise is a coloring puzzle<br>made for fun. It is not linked<br>to the makers of the "
       "things<br>its icons show."},
      {"disclaimer.credit",
       "All emojis designed by OpenMoji –<br>the open-source emoji and icon project.<br>"
       "License: CC BY-SA 4.0"},
      {"disclaimer.share",
       "The icon pictures and colors are made<br>from the OpenMoji drawings and shared<br>under "
       "the same license, CC BY-SA 4.0."},
      // More games
      {"more_games.title", "MORE GAMES"},
      {"more_games.empty", "No other games to show yet."},
      {"more_games.play", "PLAY"},
      // Challenges
      {"challenges.title", "CHALLENGES"},
      {"challenges.xmas", "Christmas"},
      {"challenges.motor", "Motor"},
      {"challenges.usa_sports", "USA sports"},
      {"challenges.candies", "Candies"},
      {"challenges.hint", "Watch videos to unlock a challenge."},
      {"challenges.unlocked", "Unlocked"},
      {"challenges.videos_left", "Videos To Unlock:<br> {0}"},
      // Tutorial
      {"tutorial.welcome", "Welcome!"},
      {"tutorial.intro",
       "Every icon has lost its colors.<br>Pick the colors that belong to it<br>and bring it back "
       "to life."},
      {"tutorial.next", "NEXT"},
      {"tutorial.which", "Which color does this icon need?"},
      {"tutorial.press", "Press the right color.<br>A wrong one costs nothing here."},
      {"tutorial.lives",
       "Every wrong color costs a life.<br>When they run out, wait for the<br>spin wheel or watch "
       "a video."},
      {"tutorial.power_ups",
       "Stuck? The hammer takes away<br>a wrong color, the paintbrush<br>places a right one."},
      {"tutorial.play", "LET'S PLAY"},
      // Game screen
      {"game.level", "Level {0}"},
      {"game.icon", "Icon {0}"},
      {"game.icon_stacked", "Icon<br>{0}"},
      {"game.lives", "x {0}"},
      {"win.great_job", "GREAT JOB!"},
      {"win.level_up", "LEVEL UP!"},
      {"win.next", "NEXT"},
      {"win.congrats", "Congratulations!<br>Every icon is colored."},
      {"win.menu", "MENU"},
      {"help.title", "HOW TO PLAY"},
      {"help.text",
       "Press the colors<br>of the icon, in any order.<br><br>A wrong color<br>costs a "
       "life.<br><br>The hammer removes<br>a wrong color,<br>the paintbrush places<br>a right "
       "one."},
      {"help.close", "GOT IT"},
      {"lost.text", "Challenge lost!<br>It starts over, shuffled."},
      {"unplayable.text", "These icons<br>cannot be shown.<br>Your progress is kept."},
      {"unplayable.back", "BACK"},
      // Out of lives, the wheel
      {"lives.none", "No lives left"},
      {"lives.free_spin_in", "Free spin in"},
      {"lives.spin_now", "   SPIN NOW"},
      {"lives.menu", "MENU"},
      {"lives.shop", "SHOP"},
      {"wheel.title", "SPIN THE WHEEL!"},
      {"wheel.spin", "SPIN"},
      {"wheel.won|one", "+{0} LIFE!"},
      {"wheel.won|other", "+{0} LIVES!"},
      // Rate us
      {"gift.title", "A GIFT FOR YOU"},
      {"gift.text|one", "{0} life, on us!"},
      {"gift.text|other", "{0} lives, on us!"},
      {"gift.claim", "CLAIM"},
      {"claimed.title", "ENJOY!"},
      {"claimed.text|one", "{0} life was added."},
      {"claimed.text|other", "{0} lives were added."},
      {"claimed.done", "DONE"},
      {"rate.title", "ENJOYING IT?"},
      {"rate.text", "Rate Tintwise in the store?"},
      {"rate.not_now", "NOT NOW"},
      {"rate.rate", "RATE"},
      // Shop
      {"shop.title", "SHOP"},
      {"shop.icon", "Icon {0}"},
      {"shop.level", "Level {0}"},
      {"shop.offer", "One free life<br>for one video"},
      {"shop.watch", "WATCH"},
      // The house video (the ads' stand-in)
      {"video.title", "Tintwise house video"},
      {"video.reward_in", "Reward in {0}"},
      {"video.reward_earned", "Reward earned"},
      {"video.learn_more", "Learn more"},
  };
}

}  // namespace Tintwise::Texts
