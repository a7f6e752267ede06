// What a window that steps through its records with a RecordStepper (the guild
// and race editors) tells its document and its comparison: the place of an
// edit is the record stepped to, an undo steps to the record it changed and
// shows it, and Next Difference steps there too.
#pragma once

#include "editors/compare/compare_view.h"
#include "editors/editor_document.h"
#include "editors/editor_window.h"
#include "editors/record_stepper.h"
#include "fields/qt/text_boxes.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavrel::editors {

template <class R>
void followStepper(EditorWindow* window, RecordStepper* stepper, std::function<std::vector<R>*()> records,
                   std::function<void()> show, std::shared_ptr<ComparedTable> compared, QWidget* buttonAfter) {
    auto recordAt = [records](int k) -> R* {
        std::vector<R>* r = records();
        return r && k >= 1 && std::size_t(k) <= r->size() ? &(*r)[std::size_t(k) - 1] : nullptr;
    };
    EditorDocument::View view;
    view.place = [stepper] { return EditPlace{stepper->current(), 0}; };
    view.select = [stepper](const EditPlace& p) { stepper->setCurrent(p.record); };
    view.show = [show](const EditPlace&) { show(); };
    view.name = [recordAt](const EditPlace& p) {
        const R* r = recordAt(p.record);
        return r ? fields::fromGameText(r->Name).trimmed() : QString();
    };
    view.current = [recordAt, stepper] {
        R* r = recordAt(stepper->current());
        return r ? watches(watchValue(*r)) : Watches{};
    };
    window->document()->setView(std::move(view));
    CompareView::Setup compare;
    compare.table = std::move(compared);
    compare.shown = [stepper] { return stepper->current(); };
    compare.pick = [stepper, show](int index) {
        stepper->setCurrent(index);
        show();
    };
    compare.buttonAfter = buttonAfter;
    new CompareView(window, std::move(compare));
}

}  // namespace tavrel::editors
