#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "oskit/web/WebView.h"
#include "tests/support/CommaDecimalLocale.h"

namespace oskit::ui {

// A user whose environment writes numbers with a comma starts the web view: the toolkit it starts
// must leave the process's number locale at "C" (files, databases, the network and games read
// "1.5" with the C library), while text input keeps the user's character set. The environment is
// set before the toolkit starts, which it does once per process (each test runs in its own).
TEST(WebLocale, StartingTheWebViewKeepsNumbersInTheCLocale) {
    tavix::test::CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active()) << "localedef could not build the comma-decimal locale";
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LC_ALL");
    ::setenv("LC_NUMERIC", "comma.UTF-8", 1);
    ::setenv("LC_CTYPE", "C.UTF-8", 1);

    ASSERT_TRUE(WebView::isAvailable()) << "no private display could be started (is Xvfb installed?)";
    WebView view(Rect{0, 0, 200, 100});

    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
    ::unsetenv("LC_NUMERIC");
    ::unsetenv("LC_CTYPE");
}

}  // namespace oskit::ui
