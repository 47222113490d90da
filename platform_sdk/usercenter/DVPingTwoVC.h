#pragma once

#include <memory>

#include "platform_sdk/usercenter/DVPingListVC.h"

class DVPingContentView;

// A review with its replies: the review (the list row's own model, so a like shows in both
// places) heads the table, the replies come page by page, and the comment bar replies to it.
class DVPingTwoVC : public DVPingListVC {
public:
    // On screens with a home indicator the bar keeps off the indicator's inset.
    const std::shared_ptr<DVPingModel>& headModel() const { return m_headModel; }
    void setHeadModel(std::shared_ptr<DVPingModel> model) { m_headModel = std::move(model); }
    // Made on first use, as high as the model's headH.
    DVPingContentView& headView();

    oskit::ui::TableViewCellPtr cellForRow(oskit::ui::TableView& tableView,
                                           oskit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRow(oskit::ui::TableView&, oskit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    const char* listPath() const override;
    oskit::Value listParameters() const override;
    oskit::Value commitParameters() const override;

private:
    void layoutPage();

    std::shared_ptr<DVPingModel> m_headModel;
    std::shared_ptr<DVPingContentView> m_headView;
};
