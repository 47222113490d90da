/*
 * Shows queued alerts one at a time with SDL's message box, each from a block posted to the run
 * loop. present() appends, and only the first alert of an idle queue posts a show; each shown box
 * posts the next one when it closes. m_self is a shared pointer to this that the destructor nulls,
 * so a posted block that runs after the presenter is gone does nothing. m_epoch lets dismissAll()
 * stop the callback of the box open at that moment.
 */
#include "oskit/app/SdlAlertPresenter.h"

#include <SDL.h>

#include <deque>
#include <vector>

namespace oskit {

namespace {

class SdlAlertPresenter final : public AlertPresenter {
public:
    SdlAlertPresenter(RunLoop& loop, void* sdlWindow)
        : m_loop(loop), m_window(static_cast<SDL_Window*>(sdlWindow)), m_self(std::make_shared<SdlAlertPresenter*>(this)) {}

    ~SdlAlertPresenter() override { *m_self = nullptr; }

    void present(Alert alert) override {
        m_queue.push_back(std::move(alert));
        // Later alerts need no post of their own: showNext() posts again after its box closes
        // while the queue is not empty.
        if (!m_showing && m_queue.size() == 1) {
            postShowNext();
        }
    }

    void dismissAll() override {
        m_queue.clear();
        // A box already open sees a changed epoch when it closes, so its callback is skipped.
        ++m_epoch;
    }

private:
    void postShowNext() {
        std::weak_ptr<SdlAlertPresenter*> self = m_self;
        m_loop.post([self] {
            if (auto presenter = self.lock(); presenter && *presenter) {
                (*presenter)->showNext();
            }
        });
    }

    void showNext() {
        if (m_showing || m_queue.empty()) {
            return;
        }
        Alert alert = std::move(m_queue.front());
        m_queue.pop_front();
        // The button entries point into these strings, so the copy must outlive
        // SDL_ShowMessageBox.
        std::vector<std::string> titles = alert.buttons;
        if (titles.empty()) {
            titles.push_back("OK");
        }
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (std::size_t i = 0; i < titles.size(); ++i) {
            SDL_MessageBoxButtonData button{};
            button.buttonid = static_cast<int>(i);
            button.text = titles[i].c_str();
            if (i == 0) {
                button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            }
            buttons.push_back(button);
        }
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.window = m_window;
        data.title = alert.title.c_str();
        data.message = alert.message.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();

        m_showing = true;
        // Read before the box blocks, so a dismissAll() while it is open shows up as a different
        // m_epoch afterwards.
        const std::uint64_t epoch = m_epoch;
        int pressed = 0;
        if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
            pressed = 0;  // no box could be shown, or it was closed: the first button
        }
        m_showing = false;

        if (alert.onButton && epoch == m_epoch) {
            auto onButton = std::move(alert.onButton);
            m_loop.post([onButton = std::move(onButton), pressed] { onButton(pressed); });
        }
        if (!m_queue.empty()) {
            postShowNext();
        }
    }

    RunLoop& m_loop;
    SDL_Window* m_window;
    std::deque<Alert> m_queue;
    bool m_showing = false;
    std::uint64_t m_epoch = 0;
    std::shared_ptr<SdlAlertPresenter*> m_self;
};

}  // namespace

std::unique_ptr<AlertPresenter> makeSdlAlertPresenter(RunLoop& loop, void* sdlWindow) {
    return std::make_unique<SdlAlertPresenter>(loop, sdlWindow);
}

}  // namespace oskit
