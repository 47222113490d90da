// The built-in XML parser in a real engine: where malformed markup is reported, names with
// prefixes nothing declares, the lists nodes hand out, and trees far deeper and wider than any
// markup a game ships (built by script and parsed), walked without running out of stack. What a
// browser does with the same markup is compared on a page (XmlBrowserComparisonTest).
#include "tests/runtime/scripts/TXMLTestSupport.h"

#include <string>

namespace tavix::test {
namespace {

class TXMLParserTest : public TXMLEngineTest {
protected:
    void SetUp() override {
        TXMLEngineTest::SetUp();
        eval(
            "function failure(text) {"
            "  try { TXMLParser.parse(text); return 'parsed'; }"
            "  catch (e) { return e.name + ' ' + e.line + ':' + e.column + ' ' + e.message; } }");
    }
    std::string run(const std::string& source) { return evalText(source.c_str()); }
};

TEST_F(TXMLParserTest, MalformedMarkupNamesTheLineAndColumn) {
    const struct {
        const char* markup;
        const char* expected;
    } cases[] = {
        {"<a>\\n  <b>\\n</a>",
         "SyntaxError 3:1 XML error on line 3 at column 1: end tag 'a' does not match the start tag 'b'"},
        {"<a>\\r\\n<b c='1' c='2'/></a>",
         "SyntaxError 2:10 XML error on line 2 at column 10: attribute 'c' given twice"},
        {"<a>&nbsp;</a>", "SyntaxError 1:4 XML error on line 1 at column 4: entity 'nbsp' not defined"},
        {"<a>&#xD800;</a>",
         "SyntaxError 1:4 XML error on line 1 at column 4: character reference '&#xD800;' names no allowed "
         "character"},
        {"<a>&#1114112;</a>",
         "SyntaxError 1:4 XML error on line 1 at column 4: character reference '&#1114112;' names no allowed "
         "character"},
        {"<a>x & y</a>",
         "SyntaxError 1:6 XML error on line 1 at column 6: '&' that starts no reference (write &amp;)"},
        {"<a>\\u0008</a>",
         "SyntaxError 1:4 XML error on line 1 at column 4: character U+0008 is not allowed"},
        {"<a/>\\n<b/>",
         "SyntaxError 2:1 XML error on line 2 at column 1: extra content at the end of the document"},
        {"<a><b>", "SyntaxError 1:7 XML error on line 1 at column 7: element 'b' not closed"},
        {"  ", "SyntaxError 1:3 XML error on line 1 at column 3: no root element"},
        {"<!DOCTYPE a [ <!ENTITY e 'x'> <a/>",
         "SyntaxError 1:1 XML error on line 1 at column 1: DOCTYPE internal subset not terminated"},
        {"<?xml version='2'?><a/>",
         "SyntaxError 1:1 XML error on line 1 at column 1: malformed XML declaration"},
        {"<a b='1'c='2'/>",
         "SyntaxError 1:9 XML error on line 1 at column 9: space expected before an attribute"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.markup);
        EXPECT_EQ(run(std::string("failure(\"") + row.markup + "\")"), row.expected);
    }
}

TEST_F(TXMLParserTest, PrefixesAreNamesAndDeclarationsGiveNamespaces) {
    // A prefix nothing declares is part of the name, without a namespace; a declaration holds in
    // its element's subtree and can be undone there.
    EXPECT_EQ(
        run("var d = TXMLParser.parse('<r xmlns:p=\"urn:1\"><p:a><p:b xmlns:p=\"urn:2\"/></p:a>"
            "<q:c q:x=\"1\"/><d xmlns=\"urn:d\"><e xmlns=\"\"/></d></r>');"
            "Array.prototype.map.call(d.getElementsByTagName('*'), function (e) {"
            "  return e.tagName + '=' + e.localName + '|' + e.prefix + '|' + e.namespaceURI; }).join(' ')"),
        "r=r|null|null p:a=a|p|urn:1 p:b=b|p|urn:2 q:c=c|q|null d=d|null|urn:d e=e|null|null");
    EXPECT_EQ(run("var c = d.querySelector('[q\\\\:x]');"
                  "[c && c.tagName, d.getElementsByTagNameNS('urn:1', 'a').length, "
                  " d.getElementsByTagNameNS('*', 'b').length, d.documentElement.getAttributeNS("
                  " 'http://www.w3.org/2000/xmlns/', 'p')].join()"),
              "q:c,1,1,urn:1");
}

TEST_F(TXMLParserTest, ListsStayTheSameUntilTheTreeChanges) {
    EXPECT_EQ(
        run("var d = TXMLParser.parse('<r><a/>t<b/></r>'), r = d.documentElement, kids = r.childNodes;"
            "var before = [kids === r.childNodes, kids.length, kids.item(2).tagName, kids.item(9),"
            "  r.children.length, Object.isFrozen(kids)];"
            "r.appendChild(d.createElement('c'));"
            "before.concat([kids === r.childNodes, kids.length, r.childNodes.length, r.lastChild.tagName,"
            "  r.children.item(2).previousElementSibling.tagName]).join()"),
        "true,3,b,,2,true,false,3,4,c,b");
    EXPECT_EQ(run("var a = r.firstChild; a.setAttribute('k', '1'); var map = a.attributes;"
                  "a.setAttribute('k', '2');"
                  "var same = map === a.attributes; a.setAttribute('j', '3');"
                  "[same, map.length, a.attributes.length, a.attributes.getNamedItem('k').value,"
                  " a.getAttributeNames().join('+')].join()"),
              "true,1,2,2,k+j");
}

TEST_F(TXMLParserTest, DeepAndWideTreesAreWalkedWithoutRecursion) {
    // Markup nested past the limit is refused, not parsed into a stack overflow.
    EXPECT_EQ(run("failure(new Array(3000).join('<a>')).replace(/ at column \\d+/, '')"),
              "SyntaxError 1:6145 XML error on line 1: elements nested too deeply");
    EXPECT_EQ(run("failure(new Array(2000).join('<a>') + new Array(2000).join('</a>'))"), "parsed");
    // A script may build deeper trees; every walk over them is a loop.
    EXPECT_EQ(
        run("var d = TXMLParser.parse('<r/>'), at = d.documentElement;"
            "for (var i = 0; i < 100000; ++i) { var e = d.createElement('n'); at.appendChild(e); at = e; }"
            "at.textContent = 'deep';"
            "var copy = d.documentElement.cloneNode(true), markup = TXMLParser.serialize(copy);"
            "[d.documentElement.textContent, d.getElementsByTagName('n').length, markup.length,"
            " copy.querySelector('n:empty') === null, !!d.querySelector('r n n:only-child')].join()"),
        // <r></r>, <n></n> each, and the text.
        "deep,100000," + std::to_string(7 + 100000 * 7 + 4) + ",true,true");
    // Many siblings: each one reaches the next in one step.
    EXPECT_EQ(run("var wide = TXMLParser.parse('<r>' + '<i/>'.repeat(100000) + '</r>'), count = 0;"
                  "for (var n = wide.documentElement.firstChild; n; n = n.nextSibling) ++count;"
                  "count + ',' + (wide.documentElement.lastChild.previousSibling.previousSibling.nextSibling"
                  "  .nextSibling === wide.documentElement.lastChild)"),
              "100000,true");
}

}  // namespace
}  // namespace tavix::test
