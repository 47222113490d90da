// The pavilion's requests over the real operator client and the fake operator server on loopback.

#include "overlays/resource_pavilion/PavilionRequests.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "shell/qy_sdk/PreservationData.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;
using Data = PavilionRequests::Data;

class PavilionRequestsTest : public OperatorServerTest {
protected:
    // Sends with `send`, waits until the reply (scripted with the message `marker`) has been
    // handled, and returns the data handed on, one per call of the block.
    std::vector<Value> answered(const std::string& path, const Value& code, const std::string& marker,
                                const std::function<void(Data)>& send) {
        // The marker is both the reply's message and its data {"k": marker}, so the log line and
        // the handed data can be tied to this one call.
        server.reply(path, FakeOperatorServer::envelope(code, marker, Value::dictionary({{"k", marker}})));
        std::vector<Value> handed;
        // The block appends each data it is handed, so the size tells whether the reply was handed
        // on once or not at all.
        send([&](const Value& data) { handed.push_back(data); });
        // A reply that hands nothing on leaves only its log line, so the wait is on the log.
        // runUntilIdle then runs work queued after the logging before the count is read.
        EXPECT_TRUE(runUntil([&] { return logged(marker); })) << "every reply is logged whole: " << marker;
        oskit::RunLoop::main().runUntilIdle();
        return handed;
    }

    // The same values withRole expects, stored under the preservation keys; the level is stored as
    // the number 12 and the rest as texts.
    static void storeRole() {
        PreservationData::saveNSStringValueWith("100777", PreservationData::kUid);
        PreservationData::saveNSStringValueWith("s1", PreservationData::kServerId);
        PreservationData::saveNSStringValueWith("One", PreservationData::kServerName);
        PreservationData::saveNSStringValueWith("r9", PreservationData::kRoleId);
        PreservationData::saveNSStringValueWith("Wang", PreservationData::kRoleName);
        PreservationData::saveNSStringValueWith("300", PreservationData::kRoleBalance);
        PreservationData::saveNSStringValueWith(12, PreservationData::kRoleLevel);
        PreservationData::saveNSStringValueWith("3", PreservationData::kVipLevel);
        PreservationData::saveNSStringValueWith("Dawn", PreservationData::kPartyName);
    }
};

// Adds the stored role fields (as stored: the level is a number) to `body`.
Value withRole(Value body, bool uid) {
    // server_id is not set here: the test adds it to every stored-pass body, and role fields only
    // to cases with role true.
    body.set("server_name", "One");
    body.set("role_id", "r9");
    body.set("role_name", "Wang");
    body.set("role_balance", "300");
    body.set("role_level", 12);
    body.set("vip_level", "3");
    body.set("party_name", "Dawn");
    if (uid) {
        body.set("chl_uid", "100777");
    }
    return body;
}

// One request: the path the server records it under, the call that sends it, and what its body
// should hold.
struct RequestCase {
    const char* name;
    const char* path;
    std::function<void(Data)> send;
    // The body besides server_id, with nothing stored.
    Value bare;
    // Whether the role fields go too, and chl_uid.
    bool role;
    bool uid;
};

// Every case runs first with nothing stored, then after storeRole. For "welfare draw of five", the
// ints 3 and 5 go out as "3" and "5". With the role stored, the body gains server_id "s1" and the
// role fields, but no chl_uid, since uid is false.
TEST_F(PavilionRequestsTest, EachRequestSendsItsParametersInTheirFormsWithOrWithoutStoredFields) {
    const std::vector<RequestCase> cases = {
        {"resource list", FakeOperatorServer::kSourceActList, [](Data d) { PavilionRequests::getZygData(d); },
         Value::dictionary({{"acttype", 5}}), false, false},
        {"detail keeps the list's number", FakeOperatorServer::kSourceActInfo,
         [](Data d) { PavilionRequests::getZygInfoData(7, d); }, Value::dictionary({{"activity_id", 7}}), false,
         false},
        {"detail keeps the list's text", FakeOperatorServer::kSourceActInfo,
         [](Data d) { PavilionRequests::getZygInfoData("8", d); }, Value::dictionary({{"activity_id", "8"}}), false,
         false},
        {"resource claim", FakeOperatorServer::kReceiveSourceGift,
         [](Data d) { PavilionRequests::receiveSourceGift("7", d); }, Value::dictionary({{"activityid", "7"}}), true,
         true},
        {"welfare wheel", FakeOperatorServer::kWelfareTurntableActInfo,
         [](Data d) { PavilionRequests::getflzpData(d); }, Value::dictionary({{"acttype", 4}}), false, false},
        {"welfare draw of five", FakeOperatorServer::kWelfareTurntablePlay,
         [](Data d) { PavilionRequests::welfareTurntablePlay(3, 5, d); },
         Value::dictionary({{"activity_id", "3"}, {"play_num", "5"}}), true, false},
        {"super wheel", FakeOperatorServer::kSuperTurntableActInfo, [](Data d) { PavilionRequests::getCjzpData(d); },
         Value::dictionary({{"acttype", 12}}), false, false},
        {"super draw of one", FakeOperatorServer::kSuperTurntablePlay,
         [](Data d) { PavilionRequests::superTurntablePlay(4, 1, d); },
         Value::dictionary({{"activity_id", "4"}, {"play_num", "1"}}), true, false},
        {"chest counts with a number", FakeOperatorServer::kReveiveSuperCumulativeReward,
         [](Data d) { PavilionRequests::reveiveSuperCumulativeReward(4, d); },
         Value::dictionary({{"activity_id", "4"}, {"play_num", 1}}), true, false},
        {"privileges", FakeOperatorServer::kPrivilegeActList, [](Data d) { PavilionRequests::getzztqData(d); },
         Value::dictionary({{"acttype", 13}}), false, false},
        {"privilege claim keeps the id as received", FakeOperatorServer::kReceivePrivilegeGift,
         [](Data d) { PavilionRequests::ReceivePrivilegeGif(21, d); }, Value::dictionary({{"activityid", 21}}), true,
         true},
    };
    // The nothing-stored pass must run first, because storeRole is never undone inside the loop.
    for (bool stored : {false, true}) {
        if (stored) {
            storeRole();
        }
        for (const RequestCase& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (stored ? ", role stored" : ", nothing stored"));
            // received keeps every request of the path from both passes, so the new one is back()
            // and the size grows by exactly one.
            const std::size_t before = server.count(row.path);
            // The pass suffix keeps each marker distinct across both passes, so an earlier pass's
            // log line cannot satisfy the wait.
            const std::string marker = std::string("m-") + row.name + (stored ? "-s" : "-n");
            EXPECT_EQ(answered(row.path, 1, marker, row.send).size(), 1u);
            const auto sent = server.received(row.path);
            ASSERT_EQ(sent.size(), before + 1);
            // Every request, with or without stored fields, must carry a signature the fake server
            // accepts.
            EXPECT_TRUE(sent.back().signatureValid);
            Value expected = row.bare;
            if (stored) {
                expected.set("server_id", "s1");
                if (row.role) {
                    expected = withRole(expected, row.uid);
                }
            }
            EXPECT_EQ(sent.back().bodyJson, expected);
        }
    }
}

// The number 1.0 succeeds while the texts "1.0" and "01" fail, so the rows show that the code is
// not compared as a number. 0, "0" and -2 hand nothing on.
TEST_F(PavilionRequestsTest, OnlyACodeWhoseTextIsOneHandsTheDataOn) {
    const struct {
        Value code;
        bool success;
    } cases[] = {{1, true}, {"1", true}, {1.0, true}, {0, false}, {"0", false}, {"01", false}, {"1.0", false},
                 {-2, false}};
    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.code.description());
        // The index gives each case its own marker, so one case's log line cannot end another's
        // wait.
        const std::string marker = "code-case-" + std::to_string(index++);
        const auto handed = answered(FakeOperatorServer::kSourceActList, row.code, marker,
                                     [](Data d) { PavilionRequests::getZygData(d); });
        ASSERT_EQ(handed.size(), row.success ? 1u : 0u);
        if (row.success) {
            // On success the block gets the envelope's data member unchanged.
            EXPECT_EQ(handed[0], Value::dictionary({{"k", marker}}));
        }
    }
}

TEST_F(PavilionRequestsTest, ATransportFailureHandsNothingOnAndOnlyThePrivilegeClaimLogsIt) {
    bool called = false;
    // A 500 with a body that is no envelope. The wait only sees the request reach the server;
    // handling of the failure is awaited after both sends.
    const auto fail = [&](const char* path, const std::function<void(Data)>& send) {
        server.reply(path, Value("not a reply"), 500);
        const std::size_t before = server.count(path);
        send([&](const Value&) { called = true; });
        ASSERT_TRUE(runUntil([&] { return server.count(path) > before; }));
    };
    fail(FakeOperatorServer::kReceiveSourceGift, [](Data d) { PavilionRequests::receiveSourceGift("7", d); });
    fail(FakeOperatorServer::kReceivePrivilegeGift, [](Data d) { PavilionRequests::ReceivePrivilegeGif("9", d); });
    // The client logs every failure as "---***..."; the claim's own line names its path (with the
    // query mark the client adds) and the error.
    const std::string claimPath = FakeOperatorServer::kReceivePrivilegeGift;
    // Matches the privilege claim's failure line: it starts with its path and names the error
    // after " failed: ".
    const auto claimLine = [&](const std::string& line) {
        return line.rfind("pavilion reply " + claimPath, 0) == 0 && line.find(" failed: Error") != std::string::npos;
    };
    const auto claimLogged = [&] {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(), claimLine);
    };
    // On timeout the collected log lines are printed to show what was logged instead.
    EXPECT_TRUE(runUntil(claimLogged)) << ::testing::PrintToString(logLines());
    // Idles the loop so any late handing on would have set called before it is checked.
    oskit::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(called);
    // Counts every pavilion failure line, so a total of one shows the resource claim's failure
    // logged nothing.
    int failureLines = 0;
    for (const std::string& line : logLines()) {
        failureLines += line.rfind("pavilion reply ", 0) == 0 && line.find(" failed: ") != std::string::npos;
    }
    EXPECT_EQ(failureLines, 1) << "the resource claim's failure is silent";
}

// A success whose data members are not of their types hands nothing on, as a lost reply does; the
// reply's line in the log names the first wrong member.
TEST_F(PavilionRequestsTest, ASuccessWithAMemberOfTheWrongTypeHandsNothingOn) {
    // Base values: list feeds several cases' entries and info, and goods forms the privilege
    // claim's data array.
    const Value list = Value::array({Value::dictionary({{"activity_id", 7}, {"title", "资源"}})});
    const Value goods = Value::dictionary({{"goodsid", 11}, {"goodsname", "体力"}, {"goodsnum", 5}});
    // In "a prize drawn a number", the extra callback fails the test if invoked, so a refused draw
    // must not reach it either.
    const struct {
        const char* name;
        const char* path;
        std::function<void(Data)> send;
        Value data;
        const char* member;
    } cases[] = {
        {"list an object", FakeOperatorServer::kSourceActList,
         [](Data d) { PavilionRequests::getZygData(d); }, Value::dictionary({{"list", list.at(0)}}),
         "data.list"},
        {"an entry a number", FakeOperatorServer::kSourceActList,
         [](Data d) { PavilionRequests::getZygData(d); },
         Value::dictionary({{"list", Value::array({list.at(0), Value(7)})}}), "data.list[1] is a number"},
        {"an activity id with letters", FakeOperatorServer::kSourceActList,
         [](Data d) { PavilionRequests::getZygData(d); },
         Value::dictionary({{"list", Value::array({Value::dictionary({{"activity_id", "7a"}})})}}),
         "data.list[0].activity_id"},
        {"detail end time a list", FakeOperatorServer::kSourceActInfo,
         [](Data d) { PavilionRequests::getZygInfoData(7, d); },
         Value::dictionary({{"activity_id", 7}, {"end_time", Value::array({1})}}), "data.end_time"},
        {"detail goods id an object", FakeOperatorServer::kSourceActInfo,
         [](Data d) { PavilionRequests::getZygInfoData(7, d); },
         Value::dictionary(
             {{"rootlist", Value::array({Value::dictionary({{"goodsid", Value::dictionary({})}})})}}),
         "data.rootlist[0].goodsid"},
        {"claimed goods a text", FakeOperatorServer::kReceiveSourceGift,
         [](Data d) { PavilionRequests::receiveSourceGift("7", d); },
         Value::dictionary({{"goodslist", "体力"}}), "data.goodslist"},
        {"wheel draws left a boolean", FakeOperatorServer::kWelfareTurntableActInfo,
         [](Data d) { PavilionRequests::getflzpData(d); }, Value::dictionary({{"turntable_num", true}}),
         "data.turntable_num"},
        {"a prize's odds a list", FakeOperatorServer::kWelfareTurntableActInfo,
         [](Data d) { PavilionRequests::getflzpData(d); },
         Value::dictionary(
             {{"prop_list", Value::array({Value::dictionary({{"probability", Value::array({})}})})}}),
         "data.prop_list[0].probability"},
        {"a prize drawn a number", FakeOperatorServer::kWelfareTurntablePlay,
         [](Data d) { PavilionRequests::welfareTurntablePlay(3, 1, d, [](const std::string&) { FAIL(); }); },
         Value::dictionary({{"goodslist", Value::array({5})}}), "data.goodslist[0]"},
        {"chest target a text", FakeOperatorServer::kSuperTurntableActInfo,
         [](Data d) { PavilionRequests::getCjzpData(d); }, Value::dictionary({{"current_target_num", "ten"}}),
         "data.current_target_num"},
        {"super draw goods name a list", FakeOperatorServer::kSuperTurntablePlay,
         [](Data d) { PavilionRequests::superTurntablePlay(3, 5, d); },
         Value::dictionary(
             {{"goodslist", Value::array({Value::dictionary({{"goods_name", Value::array({})}})})}}),
         "data.goodslist[0].goods_name"},
        {"chest goods count an object", FakeOperatorServer::kReveiveSuperCumulativeReward,
         [](Data d) { PavilionRequests::reveiveSuperCumulativeReward(3, d); },
         Value::dictionary(
             {{"goodslist", Value::array({Value::dictionary({{"goodsnum", Value::dictionary({})}})})}}),
         "data.goodslist[0].goodsnum"},
        {"privilege info a list", FakeOperatorServer::kPrivilegeActList,
         [](Data d) { PavilionRequests::getzztqData(d); },
         Value::dictionary({{"list", Value::array({Value::dictionary({{"activity_info", list}})})}}),
         "data.list[0].activity_info"},
        {"privilege bought flag with letters", FakeOperatorServer::kPrivilegeActList,
         [](Data d) { PavilionRequests::getzztqData(d); },
         Value::dictionary({{"list", Value::array({Value::dictionary(
                                         {{"activity_info", Value::dictionary({{"is_buy", "yes"}})}})})}}),
         "data.list[0].activity_info.is_buy"},
        {"privilege claim data a list", FakeOperatorServer::kReceivePrivilegeGift,
         [](Data d) { PavilionRequests::ReceivePrivilegeGif("9", d); }, Value::array({goods}),
         "data is an array"},
    };
    // Each case scripts a success envelope whose data has one member of the wrong type, then
    // expects a refusal naming that member and nothing handed on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(c.path, FakeOperatorServer::envelope(1, "ok", c.data));
        const std::size_t before = server.count(c.path);
        bool handed = false;
        c.send([&](const Value&) { handed = true; });
        // Some member texts, such as "data.list[1] is a number" or "data is an array", also fix
        // the words after the member's name.
        const auto refusedLine = [&] {
            for (const std::string& line : logLines()) {
                if (line.rfind(std::string("pavilion reply ") + c.path, 0) == 0 &&
                    line.find(std::string("refused: ") + c.member) != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        // The request must reach the server and its refusal line be logged before handing is
        // checked, and runUntilIdle drains whatever the reply queued.
        ASSERT_TRUE(runUntil([&] { return server.count(c.path) > before && refusedLine(); }))
            << ::testing::PrintToString(logLines());
        oskit::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(handed);
    }
}

}  // namespace
