#pragma once

#include <memory>
#include <string>

#include "oskit/ui/GestureRecognizer.h"
#include "overlays/gift_pack/GroupModel.h"
#include "overlays/gift_pack/RewardTile.h"

// A candidate tile of an item picker: a goods tile that shows a candidate record and hands it to
// its delegate (the picker) when the picture is tapped.
template <class Delegate>
class PropTile : public RewardTile {
public:
    PropTile(std::string reuseIdentifier, double plateX, double width, double titleX)
        : RewardTile(std::move(reuseIdentifier), plateX, width, titleX) {
        Image_View().addGestureRecognizer(std::make_shared<oskit::ui::TapGestureRecognizer>(
            [this](oskit::ui::GestureRecognizer&) { pop_onclick(); }));
    }

    const GroupModel& model() const { return m_model; }
    void setModel(const GroupModel& model) {
        m_model = model;
        fill(model.icon, model.goodsname, model.goodsnum);
    }
    void setDelegate(std::weak_ptr<Delegate> delegate) { m_delegate = std::move(delegate); }

    // The picture's tap: the delegate gets the record shown (nothing happens without one).
    void pop_onclick() {
        if (auto delegate = m_delegate.lock()) {
            delegate->popItemImageClick(m_model);
        }
    }

private:
    GroupModel m_model;
    std::weak_ptr<Delegate> m_delegate;
};
