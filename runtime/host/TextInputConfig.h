#pragma once

#include <optional>
#include <string>

namespace tavix {

// The options of the keyboard bar, from the JSON text of `show` with type 3.
struct TextInputConfig {
    enum ConfirmType { Done = 0, Next = 1, Search = 2, Go = 3, Send = 4 };

    std::string defaultValue;
    int confirmType = Done;
    int maxLength = -1;  // -1: no limit
    bool confirmHold = false;
    bool multiple = false;

    // Fails only for an empty text; a text that is not a JSON object gives every default.
    static std::optional<TextInputConfig> parse(const std::string& text);
};

// What a box edit is asked to show, from the JSON text of `show` with type 1 or 2; members that are
// missing, of another type, or in a text that does not parse read as 0 and empty.
struct EditBoxRequest {
    std::string inputType;
    std::string text;
    std::string textAlign;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float fontSize = 0;
    int fontColor = 0;  // 0xRRGGBB
    int maxLength = 0;
    int returnType = 0;

    static EditBoxRequest parse(const std::string& text);
};

// {"y", "height"} of setBound; the same reading rules.
struct EditBoxBound {
    float y = 0;
    float height = 0;

    static EditBoxBound parse(const std::string& text);
};

}  // namespace tavix
