// Damaged markup through the built-in XML parser in a real engine: every mutant of a real document
// either parses into a tree that can be walked and written out again, or is refused with the
// parser's SyntaxError; any other exception (a TypeError inside the parser, a stack overflow) is a
// fault, and so is a parse that never ends.
#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <vector>

#include "runtime/core/ScriptBundle.h"
#include "tests/runtime/core/ScriptTestSupport.h"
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

class TXMLMutationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        start();
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        const std::string source(bundle.script(ScriptBundle::TXMLParser));
        engine->runScript(source.c_str(), "tavix://native/TXMLParser.js", 0);
        eval(
            "function mutantCheck(text) {"
            "  var doc;"
            "  try { doc = TXMLParser.parse(text); }"
            "  catch (e) { return e instanceof SyntaxError ? 'ok' : 'parse threw ' + e.name + ': ' + "
            "e.message; }"
            "  try {"
            "    var root = doc.documentElement, count = doc.getElementsByTagName('*').length;"
            "    TXMLParser.serialize(root); root.textContent; root.cloneNode(true); "
            "doc.querySelectorAll('level *');"
            "    return count > 0 ? 'ok' : 'a tree without elements';"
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

struct Regression {
    const char* seed;
    std::vector<Edit> edits;
};

TEST_F(TXMLMutationTest, DamagedDocumentsParseOrAreRefusedWithASyntaxError) {
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"config.xml", bytesOf(kDocument)},
        {"plist.xml", bytesOf(kPlist)},
        {"nested.xml", bytesOf(nestedMarkup(100))},
    };
    const std::vector<Regression> regressions = {};
    for (const Regression& regression : regressions) {
        for (const auto& seed : seeds) {
            if (std::string(seed.name) == regression.seed) {
                EXPECT_EQ(check(applyEdits(seed.bytes, regression.edits)), "ok")
                    << seed.name << " " << describe(regression.edits);
            }
        }
    }
    for (const auto& seed : seeds) {
        ASSERT_EQ(check(seed.bytes), "ok") << seed.name;
        forEachMutant(seed.name, seed.bytes, 300, [&](const Bytes& bytes, const std::string& edits) {
            const std::string result = check(bytes);
            EXPECT_EQ(result, "ok") << edits;
            return result == "ok";
        });
    }
}

}  // namespace
}  // namespace tavix::test
