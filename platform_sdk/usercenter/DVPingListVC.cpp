#include "platform_sdk/usercenter/DVPingListVC.h"

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/QZNSdpNetTool.h"

using oskit::Value;

namespace {

std::string textOf(const Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

}  // namespace

DVInputView& DVPingListVC::inputView() {
    if (!m_inputView) {
        m_inputView = std::make_shared<DVInputView>();
        m_inputView->setDelegate(this);
    }
    return *m_inputView;
}

void DVPingListVC::toast(const std::string& text) {
    QZNMessage::showMessage(text, view());
}

std::shared_ptr<DVPingModel> DVPingListVC::modelAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < m_models.size() ? m_models[static_cast<std::size_t>(row)]
                                                                        : nullptr;
}

void DVPingListVC::takeFirstPage(const Value& rows, std::int32_t nowPage, std::int32_t totalPage) {
    m_models.clear();
    if (rows.isArray()) {
        for (const Value& row : rows.array()) {
            m_models.push_back(DVPingModel::fromValue(row));
        }
    }
    DVRefreshViewController::takeFirstPage(rows, nowPage, totalPage);
}

void DVPingListVC::loadPage(bool first) {
    Value parameters = listParameters();
    const std::int32_t asked = first ? 1 : advancePage();
    parameters.set("pagecode", Value(asked));
    std::weak_ptr<DVPingListVC> weak = weakAs<DVPingListVC>();
    QZNSdpNetTool::sharedTool().PostWithURLString(
        listPath(), parameters,
        [weak, first](const Value& reply) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            const Value page = reply["c"];
            if (!first) {
                // A next page is taken as it comes.
                const Value lists = page["lists"];
                if (lists.isArray()) {
                    for (const Value& row : lists.array()) {
                        self->m_models.push_back(DVPingModel::fromValue(row));
                    }
                }
                self->takeNextPage(page["lists"], page["now_page"].intValue());
                return;
            }
            if (reply["a"].intValue() != 1) {
                // The rows stay; the header's spinner stops rather than running on.
                self->toast(textOf(reply["b"]));
                self->tableViewDidFinishTriggerHeader(true, false);
                return;
            }
            self->takeFirstPage(page["lists"], page["now_page"].intValue(), page["total_page"].intValue());
        },
        [weak, first, asked](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                self->pageFailed(first, asked);
            }
        });
}

void DVPingListVC::inputViewDidClickSendButton(DVInputView& bar) {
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
            // The server's words whatever it decided.
            if (auto self = weak.lock()) {
                self->toast(textOf(reply["b"]));
            }
        },
        [weak](const oskit::net::HttpError&) {
            if (auto self = weak.lock()) {
                self->toast(kServerError);
            }
        });
}
