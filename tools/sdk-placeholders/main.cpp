// Draws the pictures the SDK's screens name as placeholders: each one a plain rounded shape at its
// size (from a list of "name width height" lines) with its name written over it, at twice the
// points ("name@2x.png"). Usage: sdk-placeholders LIST OUTPUT_DIRECTORY
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "oskit/ui/Label.h"
#include "oskit/ui/ViewRenderer.h"

using namespace oskit::ui;

namespace {

// A colour of its own for each name, so that neighbouring placeholders differ.
Color colorFor(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h = (h ^ c) * 16777619u;
    }
    const double hue = (h % 360) / 60.0;
    const double x = 1 - std::abs(std::fmod(hue, 2.0) - 1);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = 1, g = x;
            break;
        case 1:
            r = x, g = 1;
            break;
        case 2:
            g = 1, b = x;
            break;
        case 3:
            g = x, b = 1;
            break;
        case 4:
            r = x, b = 1;
            break;
        default:
            r = 1, b = x;
            break;
    }
    // Pastel: mixed with white.
    return {0.45 + 0.4 * r, 0.45 + 0.4 * g, 0.45 + 0.4 * b, 1};
}

bool draw(const std::string& name, double width, double height, const std::string& directory) {
    auto shape = std::make_shared<View>(Rect(0, 0, width, height));
    shape->setBackgroundColor(colorFor(name));
    shape->setCornerRadius(std::min(width, height) / 5);
    shape->setBorder(std::min(1.0, std::min(width, height) / 20), Color::gray(0.25, 0.6));
    std::string label = name.substr(0, name.rfind('.') == std::string::npos ? name.size() : name.rfind('.'));
    auto text = std::make_shared<Label>(Rect(1, 0, width - 2, height));
    text->setText(label);
    text->setTextAlignment(TextAlignment::Center);
    text->setNumberOfLines(0);
    text->setLineBreakMode(LineBreak::CharWrap);
    text->setTextColor(Color::gray(0.1));
    // The largest size at which the name fits, down to 4 points.
    for (double size = std::min(14.0, height * 0.6); size >= 4; size -= 0.5) {
        text->setFont(Font::system(size));
        const Size fits = text->sizeThatFits({width - 2, 0});
        if (fits.height <= height && fits.width <= width - 2) {
            break;
        }
    }
    shape->addSubview(text);
    std::string file = name;
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) {
        file.resize(file.size() - 4);
    }
    return ViewRenderer::writePng(*shape, directory + "/" + file + "@2x.png", 2.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sdk-placeholders LIST OUTPUT_DIRECTORY\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "sdk-placeholders: cannot read %s\n", argv[1]);
        return 1;
    }
    std::filesystem::create_directories(argv[2]);
    std::string line;
    int made = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name;
        double width = 0, height = 0;
        if (!(fields >> name >> width >> height) || width <= 0 || height <= 0 || width > 2000 ||
            height > 2000 || name.find('/') != std::string::npos) {
            std::fprintf(stderr, "sdk-placeholders: bad line \"%s\"\n", line.c_str());
            return 1;
        }
        if (!draw(name, width, height, argv[2])) {
            std::fprintf(stderr, "sdk-placeholders: cannot write %s\n", name.c_str());
            return 1;
        }
        ++made;
    }
    std::printf("sdk-placeholders: %d pictures\n", made);
    return 0;
}
