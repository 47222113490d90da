// The sponsorship and unlimited-recharge cards and the picker tiles on a window driven on the
// virtual clock; pictures of both card grids at 375 x 667.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/ui/CollectionView.h"
#include "oskit/ui/ViewRenderer.h"
#include "overlays/gift_pack/GiftBundle.h"
#include "overlays/gift_pack/PopCell.h"
#include "overlays/gift_pack/SxlbPocCell.h"
#include "overlays/gift_pack/WxscCell.h"
#include "overlays/gift_pack/ZzlbCell.h"
#include "tests/overlays/ReadableText.h"
#include "tests/overlays/gift_pack/GiftCellFixture.h"

namespace {

using oskit::Value;
using oskit::ui::IndexPath;
using oskit::ui::Rect;

// A grid of cards made by `fill`, as the shop's tabs 2 and 4 lay them out.
class Cards : public oskit::ui::CollectionViewDataSource {
public:
    Cards(int count, std::function<void(oskit::ui::CollectionViewCell&, int)> fill, const char* identifier)
        : m_count(count), m_fill(std::move(fill)), m_identifier(identifier) {}
    int numberOfItems(oskit::ui::CollectionView&, int) override { return m_count; }
    oskit::ui::CollectionViewCellPtr cellForItem(oskit::ui::CollectionView& view, IndexPath ip) override {
        auto cell = view.dequeueReusableCell(m_identifier, ip);
        m_fill(*cell, ip.item());
        return cell;
    }

private:
    int m_count;
    std::function<void(oskit::ui::CollectionViewCell&, int)> m_fill;
    const char* m_identifier;
};

class GoodsCardsTest : public GiftCellFixture {
protected:
    template <typename Cell>
    std::shared_ptr<oskit::ui::CollectionView> showGrid(oskit::ui::Size item, std::shared_ptr<Cards> cards) {
        oskit::ui::FlowLayout layout;
        layout.itemSize = item;
        layout.minimumInteritemSpacing = 10;
        layout.minimumLineSpacing = 10;
        layout.sectionInset = {10, 10, 10, 10};
        auto grid = std::make_shared<oskit::ui::CollectionView>(Rect(20, 120, 335, 500), layout);
        grid->setBackgroundColor(oskit::ui::Color::clear());
        grid->registerClass<Cell>(Cell::kReuseIdentifier);
        m_cards = std::move(cards);
        grid->setDataSource(m_cards.get());
        window->rootViewController()->view().addSubview(grid);
        grid->reloadData();
        settle();
        return grid;
    }
    std::shared_ptr<Cards> m_cards;
};

TEST_F(GoodsCardsTest, SponsorshipCardsShowNameCountAndBoth) {
    openWindow({375, 667});
    const char* names[] = {"Gold", "元宝", "", "灵石"};
    const Value counts[] = {5, Value("12"), 3, Value()};
    auto grid = showGrid<ZzlbCell>(
        {ZzlbCell::cardWidth(375), 150},
        std::make_shared<Cards>(
            4,
            [&](oskit::ui::CollectionViewCell& cell, int i) {
                static_cast<ZzlbCell&>(cell).setZzlbmodel(GroupModel::groupModelWithDict(
                    Value::dictionary({{"goodsname", names[i]}, {"goodsnum", counts[i]}})));
            },
            ZzlbCell::kReuseIdentifier));
    const struct {
        const char* title;
        const char* below;
        const char* onIcon;
    } expected[] = {
        {"Gold", "Goldx5", "5"}, {"元宝", "元宝x12", "12"}, {"", "x3", "3"}, {"灵石", "灵石x", ""}};
    for (int i = 0; i < 4; ++i) {
        auto cell = std::dynamic_pointer_cast<ZzlbCell>(grid->cellForItem({0, i}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Title_label().text(), expected[i].title) << i;
        EXPECT_EQ(cell->Godsname_label().text(), expected[i].below) << i;
        EXPECT_EQ(cell->good_num().text(), expected[i].onIcon) << i;
    }
    auto first = std::dynamic_pointer_cast<ZzlbCell>(grid->cellForItem({0, 0}));
    EXPECT_EQ(first->bg_View().frame(), Rect(0, 0, 155, 150));
    EXPECT_EQ(first->img_bg_View().frame(), Rect(47.5, 45, 60, 60));
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_zzlb_cells_375x667.png")));
}

TEST_F(GoodsCardsTest, OnlyTheCardToClickGlowsAndTheGlowPlaysWithoutTakingTouches) {
    openWindow({375, 667});
    const int clicks[] = {1, 0, 2, 1};
    auto grid = showGrid<WxscCell>({WxscCell::cardWidth(375), 150},
                                   std::make_shared<Cards>(
                                       4,
                                       [&](oskit::ui::CollectionViewCell& cell, int i) {
                                           WxscModel model;
                                           model.price = 6 + i * 24;
                                           model.click = clicks[i];
                                           static_cast<WxscCell&>(cell).setMWxscModel(model);
                                       },
                                       WxscCell::kReuseIdentifier));
    std::vector<std::shared_ptr<WxscCell>> cells;
    for (int i = 0; i < 4; ++i) {
        cells.push_back(std::dynamic_pointer_cast<WxscCell>(grid->cellForItem({0, i})));
        ASSERT_NE(cells.back(), nullptr);
        EXPECT_EQ(cells[i]->webView().isHidden(), clicks[i] != 1) << i;
        EXPECT_EQ(cells[i]->price_label().text(), std::to_string(6 + i * 24));
    }
    EXPECT_EQ(cells[0]->webView().frame(), Rect(0, 0, 142.5, 150));
    ASSERT_NE(cells[0]->webView().animatedImage(), nullptr) << "the bundle's guang.gif";
    EXPECT_GE(cells[0]->webView().animatedImage()->frames().size(), 2u);

    // The glow moves with the clock: a frame later it shows another picture.
    const std::size_t before = cells[0]->webView().currentFrame();
    driver->advance(0.25);
    EXPECT_NE(cells[0]->webView().currentFrame(), before);
    // Gold shows on the glowing card's border, not on the one next to it.
    const oskit::gl::Image shot = oskit::ui::ViewRenderer::renderToImage(*window, 1.0);
    auto pixel = [&](oskit::ui::Point p) {
        const std::size_t at = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(shot.width) +
                                static_cast<std::size_t>(p.x)) *
                               4;
        return std::vector<int>{shot.rgba[at], shot.rgba[at + 1], shot.rgba[at + 2]};
    };
    // The glow's border lies over the card's brown edge, half-way down the left side.
    // Its two golds are full red with a bright or a deep green; the card there is a paler tan.
    auto isGlowGold = [](const std::vector<int>& c) { return c[0] >= 253 && (c[1] >= 240 || c[2] <= 100); };
    const Rect glowing = cells[0]->frameInWindow();
    const Rect plain = cells[1]->frameInWindow();
    EXPECT_TRUE(isGlowGold(pixel({glowing.minX() + 4, glowing.midY()})));
    EXPECT_FALSE(isGlowGold(pixel({plain.minX() + 4, plain.midY()})));
    // A tap on the glow reaches the card below it.
    oskit::ui::View* hit = window->hitTest({glowing.midX(), glowing.midY()});
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit, &cells[0]->webView());
    ASSERT_TRUE(driver->writePng(testsupport::artifactPath("gift_wxsc_cells_375x667.png")));

    // Set again without the click, the card stops glowing; reused for a glowing one it glows.
    WxscModel off;
    off.click = 0;
    cells[0]->setMWxscModel(off);
    EXPECT_TRUE(cells[0]->webView().isHidden());
    EXPECT_FALSE(cells[0]->webView().isAnimating());
}

// The picker tiles report a tap on the picture with the record shown, to a delegate that is there.
class Heard : public PopCellDelegate, public SxlbPocCellDelegate {
public:
    void popItemImageClick(const GroupModel& model) override {
        names.push_back(model.goodsname.description());
    }
    std::vector<std::string> names;
};

TEST_F(GoodsCardsTest, PickerTilesHandTheirRecordToTheDelegate) {
    openWindow({375, 667});
    auto heard = std::make_shared<Heard>();
    auto portrait = std::make_shared<PopCell>();
    auto landscape = std::make_shared<SxlbPocCell>();
    portrait->setFrame(Rect(10, 100, 101, 80));
    landscape->setFrame(Rect(150, 100, 95, 95));
    window->rootViewController()->view().addSubview(portrait);
    window->rootViewController()->view().addSubview(landscape);
    portrait->setModel(
        GroupModel::groupModelWithDict(Value::dictionary({{"goodsname", "甲"}, {"goodsnum", 2}})));
    landscape->setModel(
        GroupModel::groupModelWithDict(Value::dictionary({{"goodsname", "乙"}, {"goodsnum", 3}})));
    settle();
    driver->tap(portrait->Image_View());
    driver->tap(landscape->Image_View());
    EXPECT_TRUE(heard->names.empty()) << "no delegate: nothing";
    portrait->setDelegate(heard);
    landscape->setDelegate(heard);
    driver->tap(portrait->Image_View());
    driver->tap(landscape->Image_View());
    driver->tap(portrait->title_View());  // only the picture picks
    EXPECT_EQ(heard->names, (std::vector<std::string>{"甲", "乙"}));
    EXPECT_EQ(portrait->num_View().text(), "2");
    EXPECT_EQ(landscape->title_View().text(), "乙");
}

}  // namespace

TEST(GiftArtwork, TheBundleHoldsTheShopsPicturesAndTheGlow) {
    // Drawn for this app at build time; double density where there is one.
    for (const char* name :
         {"gm_store_prop_bg", "gm_store_prop_normal_bg", "gm_store_add", "gm_store_rect_bg",
          "port_gm_store_lchl_item_bg", "port_gm_store_xglb_item_bg", "gm_store_line_title_bg",
          "gm_resource_button_bg", "gm_store_vip_item_bg", "gm_store_wxsc_item_bg", "gm_store_chose_porp",
          "gm_store_close", "port_gm_store_bg", "gm_resource_lottery_bg"}) {
        oskit::ui::ImagePtr picture = GiftBundle::picture(name);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_EQ(picture->scale(), 2) << name;
    }
    std::string error;
    auto glow =
        oskit::ui::AnimatedImage::fromFile(oskit::AppPaths::resourceDirectory() + "/guang.gif", &error);
    ASSERT_NE(glow, nullptr) << error;
    EXPECT_EQ(glow->frames().size(), 12u);
    EXPECT_DOUBLE_EQ(glow->duration(), 12 * 0.08);
}

// The tap game's six pictures come up in name order, one a second, before the window opens: they
// must count the seconds down (5 first, 0 last), as the notice's "倒计时" promises.
// The reward tiers' buttons carry their state as text drawn into the picture ("领取", "未达成",
// "已领取"): it must read against every shade of the button's gradient, and against the shine
// band drawn over the text's upper half.
TEST(GiftArtwork, TheTierButtonsTextReadsOverTheWholeButton) {
    const auto colour = [](const std::string& hex) {
        return oskit::ui::Color::hex(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
    };
    for (const char* name : {"gm_store_wxsc_klq", "gm_store_wxsc_wdc", "gm_store_wxsc_ylq2"}) {
        SCOPED_TRACE(name);
        std::ifstream file(TAVIX_SOURCE_DIR "/resources/artwork/main/" + std::string(name) + ".svg");
        ASSERT_TRUE(file);
        const std::string drawing((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::smatch text;
        ASSERT_TRUE(
            std::regex_search(drawing, text, std::regex(R"re(<text[^>]* fill="#([0-9A-Fa-f]{6})")re")));
        std::smatch shine;
        ASSERT_TRUE(
            std::regex_search(drawing, shine, std::regex(R"re(fill="#FFFFFF" opacity="([0-9.]+)")re")));
        const double shineAlpha = std::stod(shine[1]);
        const std::regex stop(R"re(stop-color="#([0-9A-Fa-f]{6})")re");
        int stops = 0;
        for (auto it = std::sregex_iterator(drawing.begin(), drawing.end(), stop);
             it != std::sregex_iterator(); ++it) {
            ++stops;
            const oskit::ui::Color under = colour((*it)[1]);
            const oskit::ui::Color shined{under.r + (1 - under.r) * shineAlpha,
                                          under.g + (1 - under.g) * shineAlpha,
                                          under.b + (1 - under.b) * shineAlpha, 1};
            for (const oskit::ui::Color& background : {under, shined}) {
                EXPECT_GE(readabletext::contrastRatio(colour(text[1]), background), 4.5) << (*it)[1];
            }
        }
        EXPECT_EQ(stops, 2);
    }
}

TEST(GiftArtwork, TheTapGamePicturesCountDown) {
    for (int shown = 0; shown < 6; ++shown) {
        const std::string name = "gm_store_wxsc_" + std::to_string(shown);
        std::ifstream file(TAVIX_SOURCE_DIR "/resources/artwork/main/" + name + ".svg");
        ASSERT_TRUE(file) << name;
        const std::string drawing((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(drawing.find(">" + std::to_string(5 - shown) + "</text>"), std::string::npos) << name;
    }
}
