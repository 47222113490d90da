#pragma once

#include <string>

#include "runtime/core/ScriptBundle.h"
#include "tests/runtime/core/ScriptTestSupport.h"

namespace tavix::test {

// A running engine with the built-in XML parser loaded, as a page has it.
class TXMLEngineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        start();
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        const std::string source(bundle.script(ScriptBundle::TXMLParser));
        engine->runScript(source.c_str(), "tavix://native/TXMLParser.js", 0);
        ASSERT_TRUE(linesWithTag("ERROR").empty()) << linesWithTag("ERROR")[0].text;
    }
};

}  // namespace tavix::test
