/*
 * Runs the pavilion's two lucky-draw wheels for either form. `attach` takes a wheel's views and
 * builds its disc with the form's look, `load` asks for the wheel's data, and `show` fills the
 * wheel's State and its labels from the reply. `tapDraw` hands the spin a check. When a spin ends,
 * the spin calls `draw`, which sends the play request for the wheel that was spun. Completions go
 * through `whileAlive` or `refusedWhileAlive`, which are built on `m_self`, a shared cell that
 * points at this object until the destructor clears it. `granted` stores the goods list in `m_won`
 * before calling the `won` hook.
 */
#include "overlays/resource_pavilion/PavilionWheels.h"

#include "oskit/foundation/Log.h"
#include "overlays/resource_pavilion/PavilionRequests.h"
#include "overlays/resource_pavilion/WhileAlive.h"
#include "overlays/resource_pavilion/PizViewController.h"
#include "overlays/resource_pavilion/TurntableInfo.h"

// `m_spin` calls back into `draw` through the captured `this`; it is a member, so it is destroyed
// with this object. `m_self` is the cell that the completions check.
PavilionWheels::PavilionWheels(Form form, Hooks hooks)
    : m_form(form),
      m_hooks(std::move(hooks)),
      m_spin([this](Wheel wheel, std::int32_t payNum) { draw(wheel, payNum); }),
      m_self(std::make_shared<PavilionWheels*>(this)) {}

// Completions that still hold the cell find null here and do nothing.
PavilionWheels::~PavilionWheels() {
    *m_self = nullptr;
}

std::function<void(const oskit::Value&)> PavilionWheels::whileAlive(
    std::function<void(PavilionWheels&, const oskit::Value&)> then) {
    return ::whileAlive(m_self, std::move(then));
}

void PavilionWheels::attach(Wheel wheel, Views views) {
    State& s = state(wheel);
    s.views = std::move(views);
    // The spin gets the disc view of this wheel, so it can turn that view when the wheel is
    // tapped.
    m_spin.setDisc(wheel, s.views.disc);
    TurntableDisc::Look look = TurntableDisc::portrait();
    if (m_form == Form::Landscape) {
        look = wheel == Wheel::Welfare ? TurntableDisc::landscapeWelfare() : TurntableDisc::landscapeSuper();
    }
    // `emplace` destroys any disc from an earlier `attach` of the same wheel before it builds the
    // new one.
    s.disc.emplace(s.views.disc, look);
}

void PavilionWheels::load(Wheel wheel) {
    auto done = whileAlive([wheel](PavilionWheels& self, const oskit::Value& data) { self.show(wheel, data); });
    if (wheel == Wheel::Welfare) {
        PavilionRequests::getflzpData(std::move(done));
    } else {
        PavilionRequests::getCjzpData(std::move(done));
    }
}

void PavilionWheels::show(Wheel wheel, const oskit::Value& data) {
    State& s = state(wheel);
    const oskit::Value& list = data["prop_list"];
    // A missing or non-array `prop_list` leaves an empty prize list, so the disc and the odds
    // pop-up show no prizes.
    s.prizes = list.isArray() ? list.array() : std::vector<oskit::Value>{};
    s.left = data["turntable_num"].intValue();
    s.activity = data["activity_id"].intValue();
    // From now on, `tapDraw` checks the portrait super wheel's draws left.
    s.loaded = true;
    if (s.views.drawsLeft) {
        s.views.drawsLeft->setText(std::to_string(s.left));
    }
    const std::string winners = TurntableInfo::winnersText(data["win_list"]);
    if (s.views.winners) {
        s.views.winners->setText(winners);
    }
    if (wheel == Wheel::Super) {
        oskit::nsLogDebug("--%s--", winners.c_str());
    }
    // Only the portrait super wheel has the chest and its progress track; the other wheels skip
    // this part.
    if (wheel == Wheel::Super && m_form == Form::Portrait) {
        const std::int32_t target = data["current_target_num"].intValue();
        const std::int32_t played = data["total_played_num"].intValue();
        if (s.views.chestCounts) {
            s.views.chestCounts->setText(TurntableInfo::chestText(target, played));
        }
        const TurntableInfo::Chest chest = TurntableInfo::chest(target, played);
        if (s.views.chestBadge) {
            s.views.chestBadge->setHidden(!chest.full);
        }
        if (s.views.chestFill) {
            oskit::ui::Rect frame = s.views.chestFill->frame();
            // Only the fill's y changes. The height of the progress comes from
            // `TurntableInfo::chest`; width and x stay as built.
            frame.origin.y = chest.y;
            s.views.chestFill->setFrame(frame);
        }
    }
    if (s.disc) {
        // With no background view, a height of 0 is passed to `fill`.
        const double height = s.views.background ? s.views.background->frame().size.height : 0;
        s.disc->fill(s.prizes, height);
    }
}

void PavilionWheels::tapDraw(Wheel wheel, std::int32_t payNum) {
    const State& s = state(wheel);
    // Fewer draws left than asked for would spin for nothing: the server refuses the draw. The
    // portrait super wheel leaves it to the server until its count has come.
    const bool known = m_form == Form::Landscape || wheel == Wheel::Welfare || s.loaded;
    // Example: `left` 3 and `payNum` 5 give `allowed` false once the count is known. Before the
    // first reply on the portrait super wheel, `known` is false, so any count is allowed.
    const bool allowed = !known || s.left >= payNum;
    const char* tooFew = m_form == Form::Landscape ? kTooFewLandscape : kTooFewPortrait;
    // `tooFew` points at a static constant, so the lambda can outlive this call.
    m_spin.tap(wheel, payNum, allowed, [this, tooFew] {
        if (m_form == Form::Landscape) {
            if (m_hooks.toast) {
                m_hooks.toast(tooFew, 1.0);
            }
        } else {
            tell(tooFew);
        }
    });
}

void PavilionWheels::tell(const std::string& message) {
    // A portrait form with no alert hook falls back to a toast that lasts `kReasonSeconds`.
    if (m_form == Form::Portrait && m_hooks.alert) {
        m_hooks.alert(message);
    } else if (m_hooks.toast) {
        m_hooks.toast(message, kReasonSeconds);
    }
}

std::function<void(const std::string&)> PavilionWheels::refusedWhileAlive() {
    return [weak = std::weak_ptr<PavilionWheels*>(m_self)](const std::string& message) {
        // The lock fails once the cell itself is gone, and `*alive` is null after the destructor
        // has run. Either way the message is dropped.
        if (auto alive = weak.lock(); alive && *alive) {
            (*alive)->tell(message);
        }
    };
}

// The spun wheel draws, whatever tab shows when the spin ends.
void PavilionWheels::draw(Wheel wheel, std::int32_t payNum) {
    // This is the activity from the last reply, or 0 if no reply has come yet.
    const std::int32_t activity = state(wheel).activity;
    if (wheel == Wheel::Welfare) {
        PavilionRequests::welfareTurntablePlay(activity, payNum,
                                               whileAlive([](PavilionWheels& self, const oskit::Value& data) {
                                                   self.granted(data);
                                                   // After a welfare draw the wheel is reloaded here. A
                                                   // super draw only reports the goods.
                                                   self.load(Wheel::Welfare);
                                               }),
                                               refusedWhileAlive());
    } else {
        PavilionRequests::superTurntablePlay(
            activity, payNum,
            whileAlive([](PavilionWheels& self, const oskit::Value& data) { self.granted(data); }),
            refusedWhileAlive());
    }
}

void PavilionWheels::granted(const oskit::Value& data) {
    // Each grant overwrites the previous goods, and `zpDateArray` returns them.
    m_won = data["goodslist"];
    if (m_hooks.won) {
        m_hooks.won(m_won);
    }
}

void PavilionWheels::tapChest() {
    const State& s = m_super;
    // `show` hides the badge when the chest is not full, so a hidden badge, or no badge at all,
    // means the claim is refused with a toast.
    if (!s.views.chestBadge || s.views.chestBadge->isHidden()) {
        if (m_hooks.toast) {
            m_hooks.toast(kChestNotFull, 1.0);
        }
        return;
    }
    // The claim uses the super wheel's activity id from its last reply.
    PavilionRequests::reveiveSuperCumulativeReward(
        s.activity, whileAlive([](PavilionWheels& self, const oskit::Value& data) {
            self.granted(data);
            self.load(Wheel::Super);
        }),
        refusedWhileAlive());
}

void PavilionWheels::openOdds(Wheel wheel, oskit::ui::ViewController& from) {
    if (m_form == Form::Landscape && wheel == Wheel::Welfare) {
        oskit::nsLogDebug("点击了问号");
    }
    // The prizes are copied into `open`'s parameter. If `from` is in no window, the null that
    // `open` returns is ignored.
    PizViewController::open(from, state(wheel).prizes);
}
