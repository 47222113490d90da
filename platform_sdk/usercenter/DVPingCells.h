#pragma once

#include <memory>

#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/usercenter/DVPingContentView.h"

// A review of the reviews list: a card with the review, its like button and its reward badge.
class DVPingCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVPingCell";
    // The card's room around it.
    static constexpr double kInsetX = 12;
    static constexpr double kInsetY = 6;

    explicit DVPingCell(std::string reuseIdentifier = kIdentifier);

    static double heightFor(const DVPingModel& model, double width);

    const std::shared_ptr<DVPingModel>& model() const { return m_content->model(); }
    void setModel(std::shared_ptr<DVPingModel> model) { m_content->setModel(std::move(model)); }
    void setMyVC(std::weak_ptr<oskit::ui::ViewController> page) { m_content->setMyVC(std::move(page)); }
    oskit::ui::View& bgView() const { return *m_bgView; }
    DVPingContentView& content() const { return *m_content; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<oskit::ui::View> m_bgView;
    std::shared_ptr<DVPingContentView> m_content;
};

// A reply on the comment detail page: no like button and no reward badge.
class DVPingTwoCell : public oskit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "DVPingTwoCell";

    explicit DVPingTwoCell(std::string reuseIdentifier = kIdentifier);

    static double heightFor(const DVPingModel& model, double width);

    const std::shared_ptr<DVPingModel>& model() const { return m_content->model(); }
    void setModel(std::shared_ptr<DVPingModel> model) { m_content->setModel(std::move(model)); }
    void setMyVC(std::weak_ptr<oskit::ui::ViewController> page) { m_content->setMyVC(std::move(page)); }
    DVPingContentView& content() const { return *m_content; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<DVPingContentView> m_content;
};
