#pragma once

// Registers the interface files of the login steps built here (nibs "DVQuickLoginView",
// "DVLoginWebView", "DVLoginRzView", "DVSubView"; scene "DVNoticeVC" of "DVUserShow"), so
// UIViewExtension::ViewFromXib and the interface registry make them. Safe to call again.
void registerStepViews();
