/*
 * Implements the shared list page's paging, model cache and comment posting. Rows from
 * DVRefreshViewController are turned into DVPingModel objects lazily, one per new row, and cleared
 * when a first page is taken. The comment bar is built on first use with this page as its
 * delegate; sending posts its text together with the subclass's commitParameters and toasts the
 * server's answer.
 */
#include "platform_sdk/usercenter/DVPingListVC.h"

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/views/DVToast.h"

using oskit::Value;

DVInputView& DVPingListVC::inputView() {
    if (!m_inputView) {
        m_inputView = std::make_shared<DVInputView>();
        m_inputView->setDelegate(this);
    }
    return *m_inputView;
}

void DVPingListVC::toast(const std::string& text) {
    DVToast(view(), Value(text));
}

const std::vector<std::shared_ptr<DVPingModel>>& DVPingListVC::models() {
    // Rows only ever grow by pages; a first page clears the models first.
    const auto& rows = dataSource();
    // Only rows past the models already made are converted: with 20 models and 40 rows, rows 20 to
    // 39 are read. This holds only because firstPageTaken clears the models before rows are
    // replaced.
    for (std::size_t i = m_models.size(); i < rows.size(); ++i) {
        m_models.push_back(DVPingModel::fromValue(rows[i]));
    }
    return m_models;
}

std::shared_ptr<DVPingModel> DVPingListVC::modelAt(int row) {
    const auto& all = models();
    // Negative or out-of-range rows give null instead of indexing.
    return row >= 0 && static_cast<std::size_t>(row) < all.size() ? all[static_cast<std::size_t>(row)]
                                                                  : nullptr;
}

void DVPingListVC::loadPage(bool first) {
    // The paging reads the rows, the current page and the page count from under "c" in each reply.
    loadStatusPage(listPath(), listParameters(), first,
                   {[](const Value& reply) { return reply["c"]["lists"]; },
                    [](const Value& reply) { return reply["c"]["now_page"]; },
                    [](const Value& reply) { return reply["c"]["total_page"]; }});
}

void DVPingListVC::inputViewDidClickSendButton(DVInputView& bar) {
    // The text is read before the bar is cleared.
    const std::string text = bar.plainText();
    bar.clearText();
    doCommitWithText(text);
}

void DVPingListVC::doCommitWithText(const std::string& text) {
    Value parameters = commitParameters();
    parameters.set("content", Value(text));
    std::weak_ptr<DVPingListVC> weak = weakAs<DVPingListVC>();
    QZNSdpNetTool::sharedTool().PostWithURLString(
        DVPath::kPostComment, parameters,
        [weak](const Value& reply) {
            // The server's words whatever it decided; words of another type are no reply.
            auto self = weak.lock();
            if (!self) {
                return;
            }
            const auto message = DVReply::readSuccess(
                reply, [](const oskit::ValueReader& members) { return members.textValue("b"); });
            // When "b" is readable as text, the server's own words are shown, whether the post
            // succeeded or not; otherwise the fixed server-error text is shown.
            if (message) {
                DVToast(self->view(), *message);
            } else {
                self->toast(kServerError);
            }
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                self->toast(kServerError);
            }
        });
}

void DVPingListVC::readRow(const oskit::ValueReader& row) const {
    // The row is read through the model's reader, and the model built here is dropped.
    DVPingModel::fromValue(row);
}
