#pragma once

#include "platform_sdk/usercenter/DVActivityVC.h"

// The strategy tab's article list: the activity list's machinery on the game's strategy articles,
// without a pull-down refresh, with taller cards and its own empty text.
class DVStrategyVC : public DVActivityVC {
public:
    static constexpr double kRowHeight = 243;
    static constexpr const char* kEmptyText = "此游戏暂无攻略，敬请期待哦~";

    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath) override { return kRowHeight; }

protected:
    const char* listPath() const override;
    const char* emptyText() const override { return kEmptyText; }
    bool pullsDown() const override { return false; }
    const char* cellIdentifier() const override;
    void registerCells() override;
};
