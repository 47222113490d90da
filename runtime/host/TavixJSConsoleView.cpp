/*
 * Shows the script console's entries as text in one label. The observer built in the constructor
 * hears each "TavixJSConsoleEvent" whose "op" is "addLog" and passes its "value" to addLog. addLog
 * turns the entry JSON into a line with lineOf, shortens it, keeps at most kMostLines lines and
 * rebuilds the label text. It then asks for layout, and layoutSubviews pins the label's bottom to
 * the view's bottom edge.
 */
#include "runtime/host/TavixJSConsoleView.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "oskit/ui/Label.h"
#include "runtime/core/JsonText.h"

namespace tavix {

namespace {

constexpr double kMargin = 8;

// Strings come out bare, without JSON quotes; any other value (number, object, array, null, bool)
// is written back as compact JSON, so an arg "hi" shows as hi while ["hi"] shows as ["hi"].
std::string jsonText(const rapidjson::Value& value) {
    if (value.IsString()) {
        return std::string(value.GetString(), value.GetStringLength());
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

TavixJSConsoleView::TavixJSConsoleView()
    : m_observer("TavixJSConsoleEvent", [this](const std::string&, const NotificationHub::UserInfo& info) {
          if (NotificationHub::valueFor(info, "op") == "addLog") {
              addLog(NotificationHub::valueFor(info, "value"));
          }
      }) {
    setBackgroundColor(oskit::ui::Color{0, 0, 0, 0.75});
    setClipsToBounds(true);
    m_label = std::make_shared<oskit::ui::Label>();
    m_label->setNumberOfLines(0);
    m_label->setTextColor(oskit::ui::Color::white());
    m_label->setFont(oskit::text::Font::system(12));
    addSubview(m_label);
}

TavixJSConsoleView::~TavixJSConsoleView() = default;

std::string TavixJSConsoleView::lineOf(const std::string& entryJson) {
    rapidjson::Document entry;
    // Text that does not parse, or JSON that is not an object (an array, a bare number), becomes
    // the line unchanged.
    if (!parseJsonText(entry, entryJson) || !entry.IsObject()) {
        return entryJson;
    }
    // Example: {"type":"warn","args":["a",1]} gives "warn: a 1"; without "type" the line starts
    // "log:", and without an "args" array it is only "log:". A non-string type is shown as its
    // JSON.
    std::string line = entry.HasMember("type") ? jsonText(entry["type"]) : "log";
    line += ":";
    if (entry.HasMember("args") && entry["args"].IsArray()) {
        for (const rapidjson::Value& arg : entry["args"].GetArray()) {
            line += " " + jsonText(arg);
        }
    }
    return line;
}

void TavixJSConsoleView::addLog(const std::string& entryJson) {
    std::string line = lineOf(entryJson);
    // The limit counts bytes: a longer line keeps its first kMostLineLength bytes and gets the
    // ellipsis appended, so a shown line can be a few bytes over the limit.
    if (line.size() > kMostLineLength) {
        line.resize(kMostLineLength);
        line += "…";
    }
    m_lines.push_back(std::move(line));
    // Oldest lines drop from the front once the count passes kMostLines; with 300 kept, the 301st
    // entry removes the first.
    while (m_lines.size() > kMostLines) {
        m_lines.pop_front();
    }
    std::string text;
    for (const std::string& shown : m_lines) {
        // Newlines go only between lines, none before the first.
        text += (text.empty() ? "" : "\n") + shown;
    }
    m_label->setText(std::move(text));
    setNeedsLayout();
}

void TavixJSConsoleView::layoutSubviews() {
    // Newest at the bottom; what does not fit leaves at the top.
    const double width = std::max(0.0, bounds().size.width - 2 * kMargin);
    // Only the width constrains the fit, so the label is as tall as all its text.
    const oskit::ui::Size size = m_label->sizeThatFits({width, 0});
    // Top = height − margin − text height, which goes negative when the text is taller than the
    // view. Example: view 200 high, text 500 gives −308, and clipping hides the oldest lines above
    // the top.
    m_label->setFrame({kMargin, bounds().size.height - kMargin - size.height, width, size.height});
}

}  // namespace tavix
