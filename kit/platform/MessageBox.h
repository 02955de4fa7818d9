#pragma once
// A modal message box with an OK button (GtkMessageDialog). Without a display the message goes
// to standard error instead.

#include <string>

typedef struct _GtkWindow GtkWindow;

namespace kit {

enum class EMessageKind { kInfo, kError };

void ShowMessageBox(GtkWindow* owner, const std::string& text, const std::string& title,
                    EMessageKind kind = EMessageKind::kInfo);

} // namespace kit
