// Damaged markup through the built-in XML parser in a real engine: every mutant of a real document
// either parses into a tree that can be walked and written out again, or is refused with the
// parser's SyntaxError; any other exception (a TypeError inside the parser, a stack overflow) is a
// fault, and so is a parse that never ends.
#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <vector>

#include "tests/runtime/scripts/TXMLTestSupport.h"
#include "tests/support/Mutations.h"

namespace tavix::test {
namespace {

constexpr const char* kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE config [ <!ENTITY game "Star Catcher"> <!ATTLIST level id ID #IMPLIED> ]>
<!-- levels and their rewards -->
<config xmlns="urn:tavix:config" xmlns:r="urn:tavix:reward" version="2">
  <title lang="zh">&game; &#x661F;&#26143; &lt;&amp;&gt;</title>
  <level id="l1" speed='1.5'><r:reward coins="60" r:kind="stars"/><![CDATA[ <not markup> & ]]></level>
  <level id="l2"><?hint fall faster?><text>  spaced   out  </text></level>
  <empty/>
</config>
)";

constexpr const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>name</key><string>a&amp;b</string><key>list</key>
<array><integer>1</integer><real>2.5</real><true/><data>AAEC</data></array></dict></plist>)";

std::string nestedMarkup(int depth) {
    std::string markup;
    for (int i = 0; i < depth; ++i) {
        markup += "<n a='" + std::to_string(i) + "'>";
    }
    for (int i = 0; i < depth; ++i) {
        markup += "</n>";
    }
    return markup;
}

class TXMLMutationTest : public TXMLEngineTest {
protected:
    void SetUp() override {
        TXMLEngineTest::SetUp();
        eval(
            "function mutantCheck(text) {"
            "  var doc;"
            "  try { doc = TXMLParser.parse(text); }"
            "  catch (e) { return e instanceof SyntaxError ? '' : 'parse threw ' + e.name + ': ' + "
            "e.message; }"
            "  try {"
            "    var root = doc.documentElement, count = doc.getElementsByTagName('*').length;"
            "    TXMLParser.serialize(root); root.textContent; root.cloneNode(true);"
            "    doc.querySelectorAll('level *');"
            "    return count > 0 ? '' : 'a tree without elements';"
            "  } catch (e) { return 'walk threw ' + e.name + ': ' + e.message; } }");
    }

    // The bytes as a string of their char codes, which is what a game's responseText would hold
    // after a Latin-1 reading.
    std::string check(const Bytes& bytes) {
        std::vector<JSChar> units(bytes.begin(), bytes.end());
        JSStringRef text = JSStringCreateWithCharacters(units.data(), units.size());
        setGlobal("mutant", JSValueMakeString(context(), text));
        JSStringRelease(text);
        return evalText("mutantCheck(mutant)");
    }
};

TEST_F(TXMLMutationTest, DamagedDocumentsParseOrAreRefusedWithASyntaxError) {
    const std::vector<Seed> seeds = {
        {"config.xml", bytesOf(kDocument)},
        {"plist.xml", bytesOf(kPlist)},
        {"nested.xml", bytesOf(nestedMarkup(100))},
    };
    checkMutants(seeds, {}, 300, [this](const Bytes& bytes) { return check(bytes); });
}

}  // namespace
}  // namespace tavix::test
