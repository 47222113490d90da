#pragma once

#include <initializer_list>
#include <utility>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// Base of the platform server's reply models. Each model's responseWithDic reads the reply's one-
// or two-letter keys (their meaning differs per endpoint) into named properties, keeping each value
// as the server sent it (a number stays a number); a key the reply lacks leaves its property empty.
// Every property is a text (a number reads as one too): a member of another type is left out and
// refuses the reader the model was read with, so a caller that made the reader knows.
struct DVBaseResponse {
    // The reply's status, as sent.
    oskit::Value code;
    oskit::Value mesage;

    virtual ~DVBaseResponse() = default;

    // The base model reads nothing: an empty model whatever the dictionary.
    static DVBaseResponse responseWithDic(const oskit::ValueReader&) { return DVBaseResponse(); }
};

// Copies the text member `key` of `dictionary` into each listed property of `model`.
template <typename Model>
void readReplyKeys(Model& model, const oskit::ValueReader& dictionary,
                   std::initializer_list<std::pair<const char*, oskit::Value Model::*>> keys) {
    for (const auto& [key, property] : keys) {
        model.*property = dictionary.textValue(key);
    }
}
