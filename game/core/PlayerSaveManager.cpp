/*
 * Holds the player's progress twice: in playerData, which the game works on, and in a preferences
 * store, which keeps it for the next run. SetDataValues fills the record from the store and then
 * adds defaults. After that, most changes go through StoreInt, which writes a value and hands back
 * what the store now holds, while the plain setters touch the record alone and need a Save call to
 * last. Challenge values are reached through the rows of Keys::kChallengeKeys, which pair store
 * keys with record fields, and the main game has fields and keys of its own. The wait for the
 * wheel is a routine that ticks once a second, stamps the clock at each tick and uses that stamp
 * to count time spent away.
 */
#include "game/core/PlayerSaveManager.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "engine/app/app.h"
#include "engine/core/world.h"
#include "engine/io/prefs_store.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StoreKeys.h"

namespace Tintwise::Core {

PlayerSaveManager::PlayerSaveManager() = default;
PlayerSaveManager::~PlayerSaveManager() = default;

// Looks the service up on each call, so a store set up later takes over from the one in memory.
// What was written to memory before that is not carried across.
engine::PrefsStore& PlayerSaveManager::Store() {
  if (auto* store = world().service<engine::PrefsStore>()) return *store;
  // Without a store the game still plays; progress then lasts only for this run, and belongs to
  // this world alone.
  if (!memoryStore) {
    // Logged once per manager, since memoryStore then stays for its lifetime.
    engine::log::error("No preferences store is set up; progress is kept in memory only.");
    memoryStore = std::make_unique<engine::PrefsStore>(engine::PrefsStore::kInMemory);
  }
  return *memoryStore;
}

// Loading needs only the store, not the other managers, so it can run here, before
// AfterManagersInit has fetched them.
void PlayerSaveManager::Init() {
  InitializableSingleton::Init();
  unlockedChallenges = {false, false, false, false};
  SetDataValues();
}

void PlayerSaveManager::AfterManagersInit() {
  gameManager = GameManager::Instance();
  levelsDataManager = LevelsDataManager::Instance();
  if (auto* app = world().service<engine::App>())
    shownAgain = app->shown_again().connect(this, &PlayerSaveManager::OnShownAgain);
}

// Since the last tick's stamp: the part of the tick under way before the rest, and the rest.
// The tick then takes off its own second and this, so the wall clock's seconds are all counted.
void PlayerSaveManager::OnShownAgain() {
  // With no countdown running there is nothing to correct: CountDown measures the whole absence
  // itself when it starts.
  if (!isCountingDown) return;
  // The cap at half of INT_MAX keeps the tick's subtraction, wait - 1 - away, from overflowing
  // even when the wait is already at its lowest, -1. An absence that is zero or negative, as after
  // the clock was set back, is ignored.
  if (const auto away = SecondsAway(); away && *away > 0)
    secondsAwayToTakeOff = static_cast<int>(std::min<int64_t>(*away, INT_MAX / 2));
}

// Callers assign the result to the record's field, so record and store agree after the write. A
// value that cannot be read back comes out as 0.
int PlayerSaveManager::StoreInt(const char* key, int value) {
  Store().set_int(key, value);
  return ReadInt(key).value_or(0);
}

// Nothing when absent, or holding text or a number no int holds (logged by the store, once
// per key): the caller's default then stands, as for a first run.
std::optional<int> PlayerSaveManager::ReadInt(const char* key) {
  std::optional<long long> value = Store().find_int(key, INT_MIN, INT_MAX);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// ---- SetDataValues ---------------------------------------------------------------------------

void PlayerSaveManager::ApplyTestOverrides() {
  // The overrides go into the store, not the record, so they must run before ReadRecord, which
  // then picks them up like real progress. While a flag is on, each load overwrites the saved
  // values it covers.
  auto& store = Store();
  if (testIconNumbers) {
    store.set_int(Keys::Level, 0);
    store.set_int(Keys::IconNumber, mainGameStartingIcon);
    // The order here must match the rows of kChallengeKeys, because the loop below pairs them by
    // index.
    const int starts[] = {xmasStartingIcon, motorStartingIcon, usaSportsStartingIcon,
                          candiesStartingIcon};
    for (size_t i = 0; i < Keys::kChallengeKeys.size(); ++i)
      store.set_int(Keys::kChallengeKeys[i].iconNumber, starts[i]);
  }
  if (testLifes) store.set_int(Keys::Lifes, testInitLifes);
  if (testPowerUps) {
    store.set_int(Keys::Hammers, testHammerAmount);
    store.set_int(Keys::PaintBrushes, testPaintbrushAmount);
  }
  if (testTutorial) store.set_int(Keys::TutorialDone, 0);
}

// Builds a new record and swaps it in whole. The activated flags and video counts are not read
// here, so ReadChallengeFlags has to follow, or they would stay at the new record's initial
// values.
void PlayerSaveManager::ReadRecord() {
  auto& store = Store();
  auto get = [&](const char* key) { return ReadInt(key).value_or(0); };
  Pocos::PlayerSaveData data;
  data.Level = get(Keys::Level);
  data.IconNumber = get(Keys::IconNumber);
  data.DefaultGameLifes = get(Keys::Lifes);
  data.EraserAmount = get(Keys::Hammers);
  data.PaintbrushAmount = get(Keys::PaintBrushes);
  for (const auto& row : Keys::kChallengeKeys) {
    data.*row.iconNumberField = get(row.iconNumber);
    data.*row.lifesField = get(row.lifes);
    data.*row.sortedField = store.get_string(row.sortedIcons);
  }
  data.WaitingRoulette = get(Keys::WaitingRoulette) != 0;
  data.RouletteWaitingTime = get(Keys::RouletteWaitingTime);
  playerData = std::move(data);
}

// A missing or unreadable entry is written back as 0, so the key exists from the first load on.
void PlayerSaveManager::ReadChallengeFlags() {
  auto& store = Store();
  for (const auto& row : Keys::kChallengeKeys) {
    if (std::optional<int> activated = ReadInt(row.activated)) {
      playerData.*row.activatedField = *activated != 0;
    } else {
      store.set_int(row.activated, 0);
      playerData.*row.activatedField = false;
    }
    if (std::optional<int> videos = ReadInt(row.videosViewed)) {
      playerData.*row.videosField = *videos;
    } else {
      store.set_int(row.videosViewed, 0);
      playerData.*row.videosField = 0;
    }
  }
}

void PlayerSaveManager::ApplyFirstRunDefaults() {
  // Main-game lives, hammers and paintbrushes are tested by key, because a stored 0 is a real
  // state: the player has used them up. Icon numbers start at 1, so there a 0 can stand for unset.
  // Challenge lives are treated like icon numbers: a stored 0 is filled up to
  // startingChallengeLifes at load. These defaults go into the record only.
  if (!ReadInt(Keys::Lifes)) playerData.DefaultGameLifes = testInitLifes;
  if (playerData.IconNumber == 0) playerData.IconNumber = 1;  // absent reads 0 too
  for (const auto& row : Keys::kChallengeKeys) {
    if (playerData.*row.iconNumberField == 0) playerData.*row.iconNumberField = 1;
    if (playerData.*row.lifesField == 0) playerData.*row.lifesField = startingChallengeLifes;
  }
  if (!ReadInt(Keys::Hammers)) playerData.EraserAmount = testHammerAmount;
  if (!ReadInt(Keys::PaintBrushes)) playerData.PaintbrushAmount = testPaintbrushAmount;
}

// The order matters: overrides before reading, the record before the flags, and the defaults after
// both. The wait is checked last because RouletteWaitForLevel depends on the level just read.
void PlayerSaveManager::SetDataValues() {
  ApplyTestOverrides();
  introTutorialDone = ReadInt(Keys::TutorialDone).value_or(0);
  ReadRecord();
  ReadChallengeFlags();
  ApplyFirstRunDefaults();
  // The countdown only ever shortens the wait it starts from: a longer one was not written by
  // the game, and would keep a player without lives waiting for as long as it says.
  const std::optional<int> wait = ReadInt(Keys::RouletteWaitingTime);
  const int longest = RouletteWaitForLevel();
  if (wait && *wait > longest)
    engine::log::error("The stored wait for the wheel, " + std::to_string(*wait) +
                       " s, is longer than the rules allow (" + std::to_string(longest) +
                       " s at level " + std::to_string(playerData.Level + 1) +
                       "); the wait starts anew.");
  // A wait that is missing, used up or too long is replaced by the full wait for the level. One
  // within the limit is kept, so reopening the game does not restart it.
  if (!wait || playerData.RouletteWaitingTime <= 0 || *wait > longest) ResetRouletteWaitingTime();
}

// Writes the record to the store in bulk. The challenge orders, the waiting flag and the remaining
// wait are left out: SaveChallengeOrder, StartWait, ClearWait and the countdown store those.
void PlayerSaveManager::UpdatePlayerData() {
  auto& store = Store();
  const auto& d = playerData;
  store.set_int(Keys::Level, d.Level);
  store.set_int(Keys::IconNumber, d.IconNumber);
  store.set_int(Keys::Lifes, d.DefaultGameLifes);
  store.set_int(Keys::Hammers, d.EraserAmount);
  store.set_int(Keys::PaintBrushes, d.PaintbrushAmount);
  for (const auto& row : Keys::kChallengeKeys) store.set_int(row.lifes, d.*row.lifesField);
  for (const auto& row : Keys::kChallengeKeys)
    store.set_int(row.iconNumber, d.*row.iconNumberField);
  for (const auto& row : Keys::kChallengeKeys) store.set_int(row.activated, d.*row.activatedField);
  for (const auto& row : Keys::kChallengeKeys) store.set_int(row.videosViewed, d.*row.videosField);
}

// ---- What play does to the progress ----------------------------------------------------------

void PlayerSaveManager::SaveIconNumber(GameType type) {
  // Without a challenge row the main game's key is used. The field is looked up first, so a type
  // that has no field writes nothing.
  const auto* row = Keys::ForChallenge(type);
  if (int* field = IconNumberField(type))
    *field = StoreInt(row ? row->iconNumber : Keys::IconNumber, *field);
}

void PlayerSaveManager::SaveLifes(GameType type) {
  const auto* row = Keys::ForChallenge(type);
  if (int* field = LifesField(type)) *field = StoreInt(row ? row->lifes : Keys::Lifes, *field);
}

// Returns false and changes nothing when none are left, so the stored amount is not taken below
// zero here.
bool PlayerSaveManager::SpendHammer() {
  if (playerData.EraserAmount < 1) return false;
  playerData.EraserAmount = StoreInt(Keys::Hammers, playerData.EraserAmount - 1);
  return true;
}

bool PlayerSaveManager::SpendPaintbrush() {
  if (playerData.PaintbrushAmount < 1) return false;
  playerData.PaintbrushAmount = StoreInt(Keys::PaintBrushes, playerData.PaintbrushAmount - 1);
  return true;
}

int PlayerSaveManager::GrantLives(GameType type, int lives) {
  // A negative count is treated as 0 before adding, so -2 with 3 granted gives 3, not 1. The
  // result is the new total, or 0 for a type without lives.
  int* field = LifesField(type);
  if (!field) return 0;
  *field = std::max(*field, 0) + lives;
  SaveLifes(type);
  return *field;
}

int PlayerSaveManager::LoseLife(GameType type) {
  // Raising the count to at least 1 before subtracting stops it at 0: 3 becomes 2, while 0 stays
  // 0.
  int* field = LifesField(type);
  if (!field) return 0;
  *field = std::max(*field, 1) - 1;
  SaveLifes(type);
  return *field;
}

// The stamp is written with the flag so that the next CountDown measures from the start of this
// wait, not from an older stamp.
void PlayerSaveManager::StartWait() {
  playerData.WaitingRoulette = StoreInt(Keys::WaitingRoulette, 1) != 0;
  SaveLastTimeOpened();
}

void PlayerSaveManager::ClearWait() {
  // A running countdown tests this flag at each pass, so it ends once its current second is over.
  playerData.WaitingRoulette = StoreInt(Keys::WaitingRoulette, 0) != 0;
  ResetRouletteWaitingTime();
}

void PlayerSaveManager::AdvanceIcon(GameType type, int next, bool levelUp) {
  SetIconNumber(type, next);
  SaveIconNumber(type);
  if (levelUp) RaiseLevel();
}

void PlayerSaveManager::RaiseLevel() {
  // At INT_MAX the level stays put instead of overflowing.
  if (playerData.Level < INT_MAX) playerData.Level = StoreInt(Keys::Level, playerData.Level + 1);
}

void PlayerSaveManager::RestartChallenge(GameType type) {
  const auto* row = Keys::ForChallenge(type);
  if (!row) return;
  ResetGame(type);  // the first icon and fresh lives, saved
  // Empties the order in the record only; the stored one stays until SaveChallengeOrder replaces
  // it.
  playerData.*row->sortedField = "";
}

void PlayerSaveManager::CountChallengeVideo(GameType type, int needed) {
  const auto* row = Keys::ForChallenge(type);
  if (!row) return;
  // With needed at 3 and 2 videos already counted, watched becomes 3 and the challenge is
  // activated. The count is kept afterwards, and a call below the threshold leaves the flag as it
  // was.
  const int watched = playerData.*row->videosField + 1;
  playerData.*row->videosField = StoreInt(row->videosViewed, watched);
  if (watched >= needed) playerData.*row->activatedField = StoreInt(row->activated, 1) != 0;
}

void PlayerSaveManager::SaveChallengeOrder(GameType type, const std::string& order) {
  const auto* row = Keys::ForChallenge(type);
  if (!row) return;
  // Writes the store only; the record's copy is set through SetCurrentSortedIcons.
  Store().set_string(row->sortedIcons, order);
}

void PlayerSaveManager::SetSoundEnabled(bool on) {
  Store().set_int(Keys::SoundEnabled, on ? 1 : 0);
}

void PlayerSaveManager::SetColorBlindAssist(bool on) {
  Store().set_int(Keys::ColorBlindAssist, on ? 1 : 0);
}

// ---- Views -----------------------------------------------------------------------------------

GameType PlayerSaveManager::CurrentType() const {
  // The manager is cached in AfterManagersInit; a call before that looks it up directly, and
  // without one the main game is assumed.
  const GameManager* gm = gameManager ? gameManager : GameManager::Instance();
  return gm ? gm->CurrentGameType() : GameType::DEFAULT;
}

// Points into playerData, or is null for a type that is neither the main game nor a challenge, so
// callers must check before use.
int* PlayerSaveManager::IconNumberField(GameType type) {
  if (type == GameType::DEFAULT) return &playerData.IconNumber;
  const auto* row = Keys::ForChallenge(type);
  return row ? &(playerData.*row->iconNumberField) : nullptr;
}

int* PlayerSaveManager::LifesField(GameType type) {
  if (type == GameType::DEFAULT) return &playerData.DefaultGameLifes;
  const auto* row = Keys::ForChallenge(type);
  return row ? &(playerData.*row->lifesField) : nullptr;
}

int PlayerSaveManager::GetIconNumber() const {
  return GetIconNumber(CurrentType());
}

void PlayerSaveManager::SetIconNumber(int value) {
  SetIconNumber(CurrentType(), value);
}

int PlayerSaveManager::GetIconNumber(GameType type) const {
  // The cast only lets a const method share the lookup; the field is read, not changed. An unknown
  // type reads as icon 1, the first.
  int* field = const_cast<PlayerSaveManager*>(this)->IconNumberField(type);
  return field ? *field : 1;
}

void PlayerSaveManager::SetIconNumber(GameType type, int value) {
  if (int* field = IconNumberField(type)) *field = value;
}

int PlayerSaveManager::GetLifes() const {
  int* field = const_cast<PlayerSaveManager*>(this)->LifesField(CurrentType());
  return field ? *field : 1;
}

void PlayerSaveManager::SetLifes(int value) {
  if (int* field = LifesField(CurrentType())) *field = value;
}

std::string PlayerSaveManager::CurrentSortedIcons() const {
  const auto* row = Keys::ForChallenge(CurrentType());
  return row ? playerData.*row->sortedField : std::string();
}

void PlayerSaveManager::SetCurrentSortedIcons(const std::string& value) {
  if (const auto* row = Keys::ForChallenge(CurrentType())) playerData.*row->sortedField = value;
}

// ---- Resets ----------------------------------------------------------------------------------

void PlayerSaveManager::ResetGame(GameType gameChallengeType) {
  if (gameChallengeType == GameType::DEFAULT) {
    // The main game goes back to its first icon but keeps its level and lives, whereas a challenge
    // also gets fresh lives.
    playerData.IconNumber = StoreInt(Keys::IconNumber, 1);
    return;
  }
  if (const auto* row = Keys::ForChallenge(gameChallengeType)) {
    playerData.*row->iconNumberField = StoreInt(row->iconNumber, 1);
    playerData.*row->lifesField = StoreInt(row->lifes, startingChallengeLifes);
  }
}

// Lives, hammers and paintbrushes of the main game are untouched, as are the challenges'
// activation and video counts.
void PlayerSaveManager::ResetGameData() {
  playerData.Level = StoreInt(Keys::Level, 0);
  playerData.IconNumber = StoreInt(Keys::IconNumber, 1);
  ResetChallengesData();
}

void PlayerSaveManager::ResetChallengesData() {
  for (const auto& row : Keys::kChallengeKeys)
    playerData.*row.iconNumberField = StoreInt(row.iconNumber, 1);
  for (const auto& row : Keys::kChallengeKeys)
    playerData.*row.lifesField = StoreInt(row.lifes, startingChallengeLifes);
}

void PlayerSaveManager::SetTutorialDone() {
  introTutorialDone = StoreInt(Keys::TutorialDone, 1);
}

void PlayerSaveManager::ResetTutorial() {
  introTutorialDone = StoreInt(Keys::TutorialDone, 0);
}

// ---- Countdown -------------------------------------------------------------------------------

int PlayerSaveManager::RouletteWaitForLevel() const {
  if (useWaitPerLevel && !rouletteWaitingTimeLevels.empty()) {
    // Levels past the end of the table keep its last wait.
    size_t index = static_cast<size_t>(std::max(0, playerData.Level));
    // With a table of 3 waits, level 1 takes the second entry and level 7 the third.
    return rouletteWaitingTimeLevels[std::min(index, rouletteWaitingTimeLevels.size() - 1)];
  }
  // A corrupt stored level (below 0, or near the top of an int) gives a long wait, never an
  // overflow.
  const long long steps = static_cast<long long>(std::max(0, playerData.Level)) + 1;
  // Level is zero-based, so an initial wait of 60 gives 60 at level 0 and 180 at level 2. The
  // product of two int-sized factors fits in a long long, and the clamp brings it back into int
  // range.
  const long long wait = static_cast<long long>(rouletteInitialWaitingTime) * steps;
  return static_cast<int>(std::clamp<long long>(wait, INT_MIN, INT_MAX));
}

void PlayerSaveManager::ResetRouletteWaitingTime() {
  playerData.RouletteWaitingTime = StoreInt(Keys::RouletteWaitingTime, RouletteWaitForLevel());
}

bool PlayerSaveManager::CountingAndUpdateRouletteWaiting(int newTime) {
  // Saved at each tick, so a run that ends abruptly resumes from nearly the same wait.
  playerData.RouletteWaitingTime = StoreInt(Keys::RouletteWaitingTime, newTime);
  return playerData.RouletteWaitingTime > 0;
}

void PlayerSaveManager::UpdateTimeStrings(int t) {
  // For example, 125 seconds gives 2 minutes and 5 seconds, shown as "02" and "05".
  const int minutes = t / 60;
  const int seconds = t - 60 * minutes;
  // Appended, not `"0" + std::to_string(...)`: g++ 12 warns falsely about that at -O3 (-Wrestrict).
  minStr = std::string(minutes < 10 ? "0" : "").append(std::to_string(minutes));
  secStr = std::string(seconds < 10 ? "0" : "").append(std::to_string(seconds));
}

// Both forms are written together, so SecondsAway still has the time of day to fall back on if the
// UTC entry cannot be parsed.
void PlayerSaveManager::SaveLastTimeOpened() {
  Store().set_string(Keys::LastTimeOpened, clockOfDay().ToString());
  Store().set_string(Keys::LastTimeOpenedUtc, clockUtc().ToString());
}

std::optional<int64_t> PlayerSaveManager::SecondsAway() {
  auto& store = Store();
  const std::string utc = store.get_string(Keys::LastTimeOpenedUtc);
  if (!utc.empty()) {
    if (auto last = UtcTime::Parse(utc)) return clockUtc().SecondsSince(*last);
    engine::log::error("lastTimeOpenedUtc \"" + utc +
                       "\" is not an ISO 8601 UTC date and time; lastTimeOpened is used instead.");
  }
  // A store from an older build: the time of day alone, which cannot tell days apart.
  const std::string ofDay = store.get_string(Keys::LastTimeOpened);
  if (ofDay.empty()) return std::nullopt;
  if (auto last = TimeOfDay::Parse(ofDay)) return clockOfDay().SecondsSince(*last);
  engine::log::error("lastTimeOpened \"" + ofDay +
                     "\" is not a time of day; the countdown goes on without it.");
  return std::nullopt;
}

engine::RoutineHandle PlayerSaveManager::CountDownWaitingTime() {
  // A call during a running countdown gets the same handle; a second loop would take each second
  // off twice.
  if (countDown.done()) countDown = start_routine(CountDown());
  return countDown;
}

engine::Routine PlayerSaveManager::CountDown() {
  // A countdown stopped early (its object deactivated) must not leave "counting" set for good.
  struct CountingGuard {
    PlayerSaveManager* manager;
    std::weak_ptr<const bool> alive;
    ~CountingGuard() {
      // The routine may be destroyed after the manager itself, so the lifetime flag is checked
      // before the pointer is used.
      if (auto flag = alive.lock(); flag && *flag) manager->isCountingDown = false;
    }
  } guard{this, lifetime()};
  // The elapsed time read next already covers the whole absence; a leftover value would be taken
  // off a second time.
  secondsAwayToTakeOff = 0;
  if (const auto elapsed = SecondsAway()) {
    engine::log::info("Seconds passed: " + std::to_string(*elapsed));
    // With 100 seconds left and 130 elapsed, the wait ended while the player was away: it is
    // cleared and the full wait stored for next time. OnCountDownFinish is not raised on this
    // path. With 30 elapsed, the countdown goes on from 70.
    if (playerData.RouletteWaitingTime < *elapsed) {
      isCountingDown = false;
      playerData.WaitingRoulette = StoreInt(Keys::WaitingRoulette, 0) != 0;
      ResetRouletteWaitingTime();
      co_return;
    }
    playerData.RouletteWaitingTime -= static_cast<int>(*elapsed);
    engine::log::info("Waiting time: " + std::to_string(playerData.RouletteWaitingTime));
  }
  isCountingDown = true;
  playerData.WaitingRoulette = StoreInt(Keys::WaitingRoulette, 1) != 0;

  // The record may be replaced meanwhile (remote values arrive): always go through playerData.
  while (playerData.RouletteWaitingTime >= -1 && playerData.WaitingRoulette) {
    // A wait of 2 passes through 2, 1 and 0 with a second's pause at each. The pass at -1 does not
    // pause: it clears the flag, which ends the loop.
    CountingAndUpdateRouletteWaiting(playerData.RouletteWaitingTime);
    const int t = playerData.RouletteWaitingTime;
    UpdateTimeStrings(t);
    if (t >= 0) {
      co_await engine::wait_seconds(1);
      SaveLastTimeOpened();
      // Taking the value and zeroing it in one step makes each absence count once. With 50 left
      // and 20 seconds away, the next wait is 29; the floor of -1 keeps a long absence inside the
      // loop's range, so the closing pass still runs.
      const int away = std::exchange(secondsAwayToTakeOff, 0);
      playerData.RouletteWaitingTime = std::max(-1, playerData.RouletteWaitingTime - 1 - away);
    } else {
      playerData.WaitingRoulette = StoreInt(Keys::WaitingRoulette, 0) != 0;
      ResetRouletteWaitingTime();
    }
  }

  // Cleared before the event, so a listener already sees the countdown as over.
  isCountingDown = false;
  // The alert and the event come only when the main game has no lives; if some were granted during
  // the wait, it ends silently.
  if (playerData.DefaultGameLifes == 0) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySound(Sounds::ALERT);
    OnCountDownFinish.raise();
  }
}

}  // namespace Tintwise::Core
