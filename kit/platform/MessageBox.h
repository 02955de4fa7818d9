#pragma once
// A modal message box with an OK button (GtkMessageDialog). Without a display the message goes
// to standard error instead.

#include <string>

typedef struct _GtkWindow GtkWindow;

namespace kit {

enum class EMessageKind { kInfo, kError };

// Returns once the box is answered.
void ShowMessageBox(GtkWindow* owner, const std::string& text, const std::string& title,
                    EMessageKind kind = EMessageKind::kInfo);
// Returns at once and leaves the box up, modal to its owner, until it is answered or the owner
// goes: the caller's timers keep running meanwhile.
void PostMessageBox(GtkWindow* owner, const std::string& text, const std::string& title,
                    EMessageKind kind = EMessageKind::kInfo);

} // namespace kit
