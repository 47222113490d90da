/*
 * Builds each login-side reply model from a reply dictionary. readReplyKeys is given a table
 * pairing each reply key with the member it fills, and some models then read extra values by hand.
 * The login and real-name replies also read the "frz" flag as a boolean. The notice reply takes
 * its content, status and id from a nested "data" object.
 */
#include "platform_sdk/core/DVLoginResponses.h"

using oskit::Value;

LoginResult LoginResult::responseWithDic(const oskit::ValueReader& dic) {
    LoginResult model;
    readReplyKeys<LoginResult>(model, dic,
                               {{"z", &LoginResult::code},
                                {"b", &LoginResult::userName},
                                {"c", &LoginResult::urserPwd},
                                {"d", &LoginResult::sign},
                                {"e", &LoginResult::sinceTime},
                                {"x", &LoginResult::mesage},
                                {"sid", &LoginResult::sid},
                                {"rz", &LoginResult::rz},
                                {"ic", &LoginResult::isCancel},
                                {"isck", &LoginResult::isck},
                                {"nrz", &LoginResult::rzStatus},
                                {"lmit", &LoginResult::lmitTime}});
    // When boolean() yields no value for "frz", isMustRZ keeps its false default.
    model.isMustRZ = dic.boolean("frz").value_or(false);
    return model;
}

RegisterResult RegisterResult::responseWithDic(const oskit::ValueReader& dic) {
    RegisterResult model;
    // Only code, name, password and message are mapped, so sign and sinceTime keep their defaults.
    readReplyKeys<RegisterResult>(model, dic,
                                  {{"z", &RegisterResult::code},
                                   {"b", &RegisterResult::userName},
                                   {"c", &RegisterResult::userPwd},
                                   {"d", &RegisterResult::mesage}});
    return model;
}

rzResult rzResult::responseWithDic(const oskit::ValueReader& dic) {
    rzResult model;
    readReplyKeys<rzResult>(model, dic,
                            {{"z", &rzResult::code},
                             {"b", &rzResult::mesage},
                             {"nrz", &rzResult::rzStatus},
                             {"lmit", &rzResult::lmitTime}});
    model.isMustRZ = dic.boolean("frz").value_or(false);
    return model;
}

GetNotice GetNotice::responseWithDic(const oskit::ValueReader& dic) {
    GetNotice model;
    readReplyKeys<GetNotice>(model, dic, {{"code", &GetNotice::code}, {"msg", &GetNotice::mesage}});
    // Code and message sit at the top level of the notice reply, but content, status and id are
    // read from the nested "data" object.
    const oskit::ValueReader data = dic.object("data");
    model.content = data.textValue("content");
    // The status is rebuilt from its description, so a numeric status from the server still lands
    // here as text.
    model.status = Value(data.textValue("status").description());
    model.noticeId = data.textValue("id");
    return model;
}

LoginOut LoginOut::responseWithDic(const oskit::ValueReader& dic) {
    LoginOut model;
    // A logout reply carries only a status and a message.
    readReplyKeys<LoginOut>(model, dic, {{"z", &LoginOut::code}, {"b", &LoginOut::mesage}});
    return model;
}
