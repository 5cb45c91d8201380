// CMKSelectionController: the text selection over the pages and its menus.
// The page controller makes one at creation and asks it to drop or answer
// its selection; selecting, the menus and highlighting are completed with
// the selection views. Main thread only.
#pragma once
#include <memory>
#include <optional>
#include "core/Geometry.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "core/Value.h"

class CMKSelectionController : public plat::Object {
public:
    ~CMKSelectionController() override;
    // The scene; not kept alive.
    void setDelegate(std::weak_ptr<plat::Object> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<plat::Object> delegate() const { return delegate_.lock(); }
    // Drops every selection.
    virtual void removeAllObject();
    // Drops the selected text.
    virtual void clearSelectText();
    // The selected text, or none.
    virtual std::optional<plat::Str> getSelectText() const;
    // Selects at a point (the previous selection dropped) and answers whether
    // text is there.
    virtual bool selectObject(plat::Point point);
    virtual void showMainMenuOnText(plat::Point point);
    virtual void showMainMenuOnSpace(plat::Point point);
    // Shows a position's rectangles as a highlighted hit on the page cells.
    virtual void highlightPosition(const std::shared_ptr<plat::Dict>& position);

    bool bEnableSelection() const { return bEnableSelection_; }
    void setBEnableSelection(bool enable) { bEnableSelection_ = enable; }
    // The deletion menu mode.
    bool bEnableDeleting() const { return bEnableDeleting_; }
    void setBEnableDeleting(bool enable) { bEnableDeleting_ = enable; }

protected:
    std::optional<plat::Str> selectedText_;

private:
    std::weak_ptr<plat::Object> delegate_;
    bool bEnableSelection_ = true;
    bool bEnableDeleting_ = false;
};
