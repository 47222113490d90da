#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "oskit/foundation/Value.h"

// The pavilion's ten requests to the game operator's server. Each builds its parameters afresh
// from its arguments and the role fields stored at the moment of sending (a field never stored
// leaves its key out), sends them through the shell's one client and, when the reply's code text is
// "1", hands the reply's "data" to `done` on the main loop. Every reply is logged whole. A draw or
// chest claim the server refuses hands the server's "msg" to `refused`; any other refusal, and a
// transport failure, calls nothing. Main thread only.
class PavilionRequests {
public:
    using Data = std::function<void(const oskit::Value& data)>;
    // The server's reason for refusing ("服务器错误" when it gave none).
    using Refused = std::function<void(const std::string& message)>;
    static constexpr const char* kNoReason = "服务器错误";

    // The activity kinds the list requests ask for.
    static constexpr int kResourceActType = 5;
    static constexpr int kWelfareActType = 4;
    static constexpr int kSuperActType = 12;
    static constexpr int kPrivilegeActType = 13;

    // The resource activities (acttype 5).
    static void getZygData(Data done);
    // One resource activity's detail; `activityId` goes out as the list gave it.
    static void getZygInfoData(const oskit::Value& activityId, Data done);
    // Claims a resource gift: `activityid` as the caller formed it (the portrait screen sends the
    // decimal text of the detail's id), with chl_uid and the role fields.
    static void receiveSourceGift(const oskit::Value& activityid, Data done);
    // The welfare wheel (acttype 4) and a draw of `playNum` on it (ids and count as decimal texts).
    static void getflzpData(Data done);
    static void welfareTurntablePlay(std::int32_t activityId, std::int32_t playNum, Data done,
                                     Refused refused = {});
    // The super wheel (acttype 12), a draw on it, and its chest (play_num the number 1).
    static void getCjzpData(Data done);
    static void superTurntablePlay(std::int32_t activityId, std::int32_t playNum, Data done,
                                   Refused refused = {});
    static void reveiveSuperCumulativeReward(std::int32_t activityId, Data done, Refused refused = {});
    // The sponsor privileges (acttype 13) and the claim of one (`activityid` as received), with
    // chl_uid and the role fields; its transport failure is logged.
    static void getzztqData(Data done);
    static void ReceivePrivilegeGif(const oskit::Value& activityid, Data done);

private:
    // {server_id} plus, with `role`, the seven role fields and, with `uid`, chl_uid.
    static oskit::Value parameters(bool role, bool uid);
    static void list(const char* path, int acttype, Data done);
    static void draw(const char* path, std::int32_t activityId, oskit::Value playNum, Data done,
                     Refused refused);
    static void send(const char* path, const oskit::Value& parameters, Data done, bool logFailure = false,
                     Refused refused = {});
};
