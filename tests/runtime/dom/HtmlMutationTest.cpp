// Damaged pages through the HTML parser a game's start page and written markup reach: every mutant
// of a real page parses within its limits into a tree no deeper than the nesting limit, or is
// refused with a reason; never a crash, an over-read or a leak (the sanitizer build checks those).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/dom/HtmlParser.h"
#include "tests/support/Mutations.h"

namespace tavix {
namespace {

using test::Bytes;

// Empty when the parse kept to its limits, else what went wrong. Walks the tree without recursion.
std::string checkParse(const HtmlParse& parse, const HtmlLimits& limits) {
    if (!parse.root) {
        return parse.error.empty() ? "refused without a reason" : "";
    }
    if (parse.nodes > limits.maxNodes) {
        return "more nodes than the limit";
    }
    std::vector<std::pair<const DomNode*, int>> stack{{parse.root.get(), 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        // The document node and the root element sit above the body's nesting.
        if (depth > limits.maxDepth + 3) {
            return "a tree deeper than the nesting limit";
        }
        for (const auto& child : node->children()) {
            stack.push_back({child.get(), depth + 1});
        }
    }
    return {};
}

std::string checkPage(const Bytes& bytes) {
    HtmlLimits limits;
    limits.maxDepth = 64;
    limits.maxNodes = 20000;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string problem = checkParse(HtmlParser::parseDocument(text, limits), limits);
    if (problem.empty()) {
        problem =
            checkParse(HtmlParser::parseFragment(text, GUMBO_TAG_DIV, GUMBO_NAMESPACE_HTML, limits), limits);
    }
    return problem;
}

TEST(HtmlMutation, DamagedPagesParseWithinTheirLimitsOrAreRefused) {
    const std::string folder = std::string(TAVIX_SOURCE_DIR) + "/resources/sample-game/";
    std::string nested;
    for (int i = 0; i < 80; ++i) {
        nested += "<div class=d" + std::to_string(i) + "><span>";
    }
    const std::vector<test::Seed> seeds = {
        {"index.html", test::readBytes(folder + "index.html")},
        {"qyios.html", test::readBytes(folder + "qyios.html")},
        {"made.html",
         test::bytesOf(
             "<!DOCTYPE html><html><head><meta charset=utf-8><title>&lt;星&gt; &amp; &#x2605;</title>"
             "<style>body{margin:0}</style><script src=main.js></script></head><body>"
             "<table><tr><td>1<td>2</table><template><p>t</template><svg viewBox='0 0 1 1'>"
             "<path d='M0 0'/><foreignObject><b>x</b></foreignObject></svg><math><mi>x</mi></math>"
             "<select><option>a<option selected>b</select><textarea>&lt;/textarea&gt;</textarea>"
             "<!-- note --><p>unclosed <i>italic <b>bold</i> text</p></body></html>")},
        {"nested.html", test::bytesOf(nested)},
    };
    test::checkMutants(seeds, {}, 200, checkPage);
}

}  // namespace
}  // namespace tavix
