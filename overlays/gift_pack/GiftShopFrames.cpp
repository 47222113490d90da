#include "overlays/gift_pack/GiftShopFrames.h"

#include <cmath>

namespace {

// One set's numbers: y offsets from the top, d offsets from the bottom (y = H - d).
struct SetRow {
    double height;
    double containerY;
    double titleX, titleY;
    double backgroundY, backgroundD;
    double chestD;
    double tableY, tableD;
    double collectionY, collectionD;
    double introY;
    double counterY;
    double trackD;
    // The buy button sits 60 above the grid and the bar inside its track, as in the 667 set; the
    // 736 set has its bar lower in the track.
    double barD;
};

constexpr SetRow kRows[] = {
    {568, 50, 30, 7, 100, 200, 130, 190, 340, 190, 340, 150, 150, 160, 155},
    {667, 60, 30, 7, 100, 200, 130, 200, 340, 190, 340, 150, 150, 160, 155},
    {736, 50, 30, 7, 100, 200, 130, 205, 340, 205, 340, 160, 150, 160, 145},
    {812, 100, 30, 15, 150, 250, 130, 255, 400, 255, 400, 210, 200, 140, 135},
    {844, 50, 30, 15, 100, 200, 130, 220, 360, 220, 360, 170, 150, 160, 155},
    {896, 90, 40, 15, 140, 300, 190, 260, 450, 260, 450, 210, 190, 200, 195},
    {926, 50, 30, 15, 100, 200, 130, 220, 360, 220, 360, 175, 150, 160, 155},
};

// The heights the build names, in the order it tests them; a height of its own set and none here
// writes nothing, any other height "FOURSCREEN10".
struct MarkerRow {
    double height;
    GiftShopFrames::Marker marker;
};
constexpr MarkerRow kMarkers[] = {
    {480, {"ONESCREEN", false}},    {667, {"THREESCREEN", false}},   {1104, {"FOURSCREEN", false}},
    {960, {"FOURSCREENt1", false}}, {1136, {"FOURSCREENt2", false}}, {1134, {"FOURSCREEN3", false}},
    {1920, {"FOURSCREEN4", false}}, {844, {"FOURSCREEN6", false}},   {812, {"FOURSCREEN7", false}},
    {896, {"FOURSCREEN8", true}},   {736, {"FOURSCREEN9", true}},
};

}  // namespace

std::optional<GiftShopFrames::Marker> GiftShopFrames::marker(double height) {
    for (const MarkerRow& row : kMarkers) {
        if (row.height == height) {
            return row.marker;
        }
    }
    for (const SetRow& row : kRows) {
        if (row.height == height) {
            return std::nullopt;
        }
    }
    return Marker{"FOURSCREEN10", false};
}

double GiftShopFrames::setHeight(double height) {
    double best = kRows[0].height;
    for (const SetRow& row : kRows) {
        // Ties go to the smaller set, which fits the screen.
        if (std::fabs(row.height - height) < std::fabs(best - height)) {
            best = row.height;
        }
    }
    return best;
}

GiftShopFrames GiftShopFrames::forScreen(double W, double H) {
    const double chosen = setHeight(H);
    const SetRow* row = &kRows[0];
    for (const SetRow& candidate : kRows) {
        if (candidate.height == chosen) {
            row = &candidate;
        }
    }
    GiftShopFrames f;
    f.set = row->height;
    f.titleFontSize = row->height == 812 ? 20 : 17;
    f.containerView = {20, row->containerY, W - 40, 50};
    f.zklb_title_label = {row->titleX, row->titleY, W, 50};
    f.zklb_xglb_bj = {0, row->backgroundY, W, H - row->backgroundD};
    f.mGiftRig = {W - 80, H - row->chestD, 80, 80};
    f.mTableview = {25, row->tableY, W - 45, H - row->tableD};
    f.mCollectionView = {25, row->collectionY, W - 45, H - row->collectionD};
    f.xslb_info_label = {30, row->introY, W - 45, 50};
    f.wxsc_rig_view = {W - 155, row->counterY, 120, 30};
    f.progress_bj_view = {20, H - row->trackD, W - 40, 30};
    f.zzlb_btn_pay = {W - 120, row->collectionY - 60, 100, 30};
    f.progressView = {32, H - row->barD, W - 64, 13};
    f.djs_img = {W / 2 - 35, H / 2, 70, 70};
    f.djs_bj_img = {40, 160, 150, 50};
    f.zklb_back_Image = {0, H - 60, 55, 55};
    return f;
}
