#pragma once
#include "data/GlobalSetting.h"
#include "platform/core/Vec.h"

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace hopspire {

class BaseData;
class EventMgr;

// The one record of progress and settings. Created by the data manager; every part of the
// game changes it in place. Private fields change only through the operations below.
class SaveData {
public:
    // Version of the persisted form; a record from a newer build is refused, not guessed at.
    static constexpr std::int32_t kSchemaVersion = 1;

    // The ranges a record is held to, when it is read and while it is played. The counters
    // stop at kMaxCount instead of overflowing (eight digits: more than a lifetime of play, and
    // the sum of two of them still fits 32 bits); the clock stops just short of 100 hours; a
    // height or a position beyond kMaxCoordinate (ten times the largest map the level reader
    // takes) is no place in any tower. Within them every conversion to a whole number fits.
    static constexpr std::int32_t kMaxCount = 99'999'999;
    static constexpr float kMaxUsedTime = 359'999.0f;
    static constexpr float kMaxCoordinate = 1e7f;

    // Defaults, then listens for RestartGame on Game::evnetMgr (when the bus exists).
    SaveData();
    ~SaveData();
    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;

    float Height() const { return _height; }
    float UsedTime() const { return _usedTime; }
    engine::Vec2 LastSavePosition() const { return _lastSavePosition; }
    std::int32_t JumpTimes() const { return _jumpTimes; }
    const std::map<std::int32_t, bool>& SavePointsActive() const { return _savePointsActive; }
    // The flags of the settings are written directly by the layers.
    hopspire::GlobalSetting& GlobalSetting() { return _setting; }
    const hopspire::GlobalSetting& GlobalSetting() const { return _setting; }
    std::int32_t ChessNum() const { return _chessNum; }

    void UpdateHeight(float h) { _height = h; }
    // Stops at kMaxUsedTime (a value that is not a number is kept, and refused when saved).
    void UpdateTime(float t) { _usedTime = t > kMaxUsedTime ? kMaxUsedTime : t < 0 ? 0.0f : t; }
    void UpdatelastSavePosition(engine::Vec2 p) { _lastSavePosition = p; }
    // The jump count stays within 0..kMaxCount.
    void UpdateJump(std::int32_t value) { _jumpTimes = clampCount(value); }
    void ChangeJumpTimes(std::int32_t time) { _jumpTimes = clampCount(std::int64_t(_jumpTimes) + time); }
    void UpdateSavePoints(std::int32_t index, bool isActive) { _savePointsActive[index] = isActive; }
    // Takes the save point itself, whatever its type, and stores its isActive flag.
    template <class SavePointT>
        requires requires(const SavePointT& p) { { p.isActive } -> std::convertible_to<bool>; }
    void UpdateSavePoints(std::int32_t index, const SavePointT& value) {
        UpdateSavePoints(index, static_cast<bool>(value.isActive));
    }
    // Both announce the new count with ChessChange. The count stays within 0..kMaxCount: a
    // count outside it could not be saved, and every later save would be refused.
    void ChangeChessNum(std::int32_t value);
    void UpdateChessNum(std::int32_t value);
    // Defaults; leaves showChessBtn, hideChessTip and privacyEnsure alone and sends nothing.
    void ResetAll();
    // The run's counters go back to zero; height, save points and settings stay.
    void OnRestartGameListener(BaseData* data);

    // What a player sees of the record (jumps, tokens, where the frog is, the time) as one JSON
    // object, in the persisted form's own encoding.
    std::string PlayerView() const;

    // The persisted form: every field plus "schemaVersion".
    nlohmann::json toJson() const;
    std::string toJsonText() const;
    // Builds a listening record from a persisted text; nothing (and `error` says why) when the
    // text is not a complete, valid record of a known version. A value outside the ranges above is
    // refused, never clamped.
    static std::unique_ptr<SaveData> fromJson(std::string_view text, std::string& error);
    // The same checks without building a record.
    static bool isValidJson(std::string_view text, std::string& error);

    static std::int32_t clampCount(std::int64_t v) {
        return static_cast<std::int32_t>(v < 0 ? 0 : v > kMaxCount ? kMaxCount : v);
    }

private:
    struct Detached {};
    // A record that does not listen on the bus: a scratch space for reading.
    explicit SaveData(Detached);
    void copyFieldsFrom(const SaveData& other);
    static bool readInto(SaveData& out, std::string_view text, std::string& error);

    float _height = 0;
    float _usedTime = 0;
    std::int32_t _jumpTimes = 0;
    std::map<std::int32_t, bool> _savePointsActive;
    engine::Vec2 _lastSavePosition;
    hopspire::GlobalSetting _setting;
    std::int32_t _chessNum = 0;

public:
    // Show the token button even while no token is held.
    bool showChessBtn = false;
    // Once set, the fall tip is never raised again.
    bool hideChessTip = false;
    // Where the frog last came to rest, on whatever it stood.
    engine::Vec3 frogPos;
    // Where the frog last came to rest on something that stays put; the game scene puts it
    // back there. A moving ledge starts its path again at the next launch, so a frog put back
    // where the ledge was at the quit would stand on nothing. Records written before this
    // field existed lack it and use frogPos.
    engine::Vec3 restPos;
    // The privacy notice was accepted.
    bool privacyEnsure = false;

private:
    EventMgr* _bus = nullptr;
};

} // namespace hopspire
