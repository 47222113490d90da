// Pages a hostile server can send cheaply: nesting far past any real page, unclosed elements,
// many nodes. The parse stays within its limits of memory, time and nodes, and the tree it makes
// is taken apart without recursion.
#include "runtime/dom/HtmlNestingCap.h"
#include "runtime/dom/HtmlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

std::string repeated(const std::string& unit, int count) {
    std::string text;
    text.reserve(unit.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

int depthOf(const DomNode* node) {
    int depth = 0;
    for (; node->parent(); node = node->parent()) {
        ++depth;
    }
    return depth;
}

// The element of id `id`, searched without recursion.
const DomNode* findId(const DomNode* root, const std::string& id) {
    std::vector<const DomNode*> stack{root};
    while (!stack.empty()) {
        const DomNode* node = stack.back();
        stack.pop_back();
        if (const std::string* value = node->isElement() ? node->attribute("id") : nullptr;
            value && *value == id) {
            return node;
        }
        for (const auto& child : node->children()) {
            stack.push_back(child.get());
        }
    }
    return nullptr;
}

TEST(HtmlParserLimits, NestingDeeperThanTheLimitIsKeptFlattened) {
    const std::string page = "<body>" + repeated("<span>", 20000) + "<p id=inner>x</p>";
    HtmlLimits limits;
    HtmlParse parse = HtmlParser::parseDocument(page, limits);
    ASSERT_TRUE(parse.root) << parse.error;
    const DomNode* inner = findId(parse.root.get(), "inner");
    ASSERT_NE(inner, nullptr) << "nothing below the limit is lost";
    EXPECT_LE(depthOf(inner), limits.maxDepth + 1);
    EXPECT_GT(parse.nodes, 20000u);
    parse.root.reset();  // 20,000 levels taken apart without recursion
}

// The elements of `name` in the tree, counted without recursion.
size_t countElements(const DomNode* root, const std::string& name) {
    size_t count = 0;
    std::vector<const DomNode*> stack{root};
    while (!stack.empty()) {
        const DomNode* node = stack.back();
        stack.pop_back();
        count += node->isElement() && node->tagName() == name;
        for (const auto& child : node->children()) {
            stack.push_back(child.get());
        }
    }
    return count;
}

// Pages browsers load at once: nesting and unclosed formatting elements by the ten thousand. They
// used to cost the parser time by the square of their length and were refused as taking too long;
// now each parses within the default limits with every element kept and the tree flattened past
// its depth limit.
TEST(HtmlParserLimits, DeepAndUnclosedPagesParseWithEveryElementKept) {
    const struct {
        const char* name;
        std::string page;
        const char* tag;
        size_t count;
    } cases[] = {
        {"100,000 nested divs", repeated("<div>", 100000), "div", 100000},
        {"34,000 unclosed b", repeated("<b>", 34000), "b", 34000},
        {"34,000 unclosed b with text", repeated("<b>x", 34000), "b", 34000},
        {"34,000 unclosed fonts, each its own", [] {
             std::string page;
             for (int i = 0; i < 34000; ++i) {
                 page += "<font size=" + std::to_string(i) + ">";
             }
             return page;
         }(), "font", 34000},
        {"deep lists, items left open", repeated("<ul><li>", 30000), "li", 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HtmlLimits limits;
        HtmlParse parse = HtmlParser::parseDocument(
            "<body>" + c.page + "<p id=inner>x</p><script id=last>done()</script>", limits);
        ASSERT_TRUE(parse.root) << parse.error;
        EXPECT_EQ(countElements(parse.root.get(), c.tag), c.count);
        const DomNode* inner = findId(parse.root.get(), "inner");
        ASSERT_NE(inner, nullptr);
        EXPECT_LE(depthOf(inner), limits.maxDepth + 1);
        ASSERT_NE(findId(parse.root.get(), "last"), nullptr);
        parse.root.reset();
    }
}

// Within the cap a page passes untouched; tags inside comments, scripts, text areas and attribute
// values are no elements and open nothing; past the cap the innermost element is closed first.
TEST(HtmlParserLimits, NestingCapCountsOnlyRealTags) {
    const std::string decoys = "<!-- <div><div> --><script>'<div><div>'</script><textarea><div></textarea>"
                               "<img alt='<div>'><br><svg><path/><path/></svg>";
    EXPECT_FALSE(HtmlNestingCap::apply("<div><p>a<p>b<ul><li>1<li>2</ul></div>" + decoys, 3));
    EXPECT_FALSE(HtmlNestingCap::apply(repeated(decoys, 50), 3));
    EXPECT_EQ(HtmlNestingCap::apply("<div><span><i>x<b>y<em>z", 3).value_or("unchanged"),
              "<div><span><i>x</i><b>y</b><em>z");
    EXPECT_EQ(HtmlNestingCap::apply("<div><span><i></i><b><em>z", 3).value_or("unchanged"),
              "<div><span><i></i><b></b><em>z");
}

TEST(HtmlParserLimits, PagesBeyondALimitAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::string page;
        HtmlLimits limits;
        const char* error;  // empty: parsed
    };
    HtmlLimits small;
    small.memoryBytes = 4u << 20;
    HtmlLimits quick;
    quick.time = std::chrono::milliseconds(1);
    HtmlLimits few;
    few.maxNodes = 500;
    // Unclosed formatting elements: gumbo kept a copy of the open elements with each parse error,
    // about 1.1 GB for this page.
    const std::string unclosed = repeated("<span><b><i>", 4000);
    const Case cases[] = {
        {"unclosed formatting elements in 16 MB", unclosed, HtmlLimits{.memoryBytes = 16u << 20}, ""},
        {"a wide page in 4 MB", repeated("<a></a>", 100000), small,
         "the page needs too much memory to parse"},
        {"a wide page in 1 ms", repeated("<a></a>", 200000), quick, "the page took too long to parse"},
        {"1000 nodes where 500 may be", repeated("<p></p>", 1000), few, "the page has too many nodes"},
    };
    for (const Case& c : cases) {
        HtmlParse parse = HtmlParser::parseDocument(c.page, c.limits);
        EXPECT_EQ(parse.error, c.error) << c.name;
        EXPECT_EQ(parse.root != nullptr, *c.error == 0) << c.name;
    }
}

TEST(HtmlParserLimits, ScriptTheTextNeverClosesIsMarkedStarted) {
    HtmlParse parse =
        HtmlParser::parseDocument("<script id=closed>a()</script><script id=open>b()", HtmlLimits());
    ASSERT_TRUE(parse.root);
    EXPECT_FALSE(findId(parse.root.get(), "closed")->started());
    EXPECT_TRUE(findId(parse.root.get(), "open")->started());
}

TEST(HtmlParserLimits, TreeEditsKeepSiblingIndices) {
    HtmlParse parse = HtmlParser::parseDocument("<body><i id=a></i><i id=b></i><i id=c></i>", HtmlLimits());
    ASSERT_TRUE(parse.root);
    DomNode* body = const_cast<DomNode*>(findId(parse.root.get(), "a"))->parent();
    std::unique_ptr<DomNode> b = const_cast<DomNode*>(findId(parse.root.get(), "b"))->detach();
    EXPECT_EQ(findId(parse.root.get(), "c")->indexInParent(), 1);
    std::vector<std::unique_ptr<DomNode>> more;
    more.push_back(std::move(b));
    more.push_back(DomNode::makeElement("em"));
    body->insertChildren(std::move(more), 0);
    for (size_t i = 0; i < body->children().size(); ++i) {
        EXPECT_EQ(body->children()[i]->indexInParent(), static_cast<int>(i));
    }
    EXPECT_EQ(body->children()[0]->attribute("id") ? *body->children()[0]->attribute("id") : "", "b");
}

}  // namespace
}  // namespace tavix
