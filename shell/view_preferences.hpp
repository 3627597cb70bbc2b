// The display choices the program remembers between runs ("Ansicht →
// Kanten als Kurven", "Ansicht → Kantenglättung", "Ansicht → Verzierungen
// anzeigen"), in the program's QSettings (organisation "Tilora",
// application "Tilora").
#pragma once

namespace tilora {

struct ViewPreferences {
    bool SmoothEdges = false;
    bool Antialias = false;  // off: the classic pixel look
    bool ShowDecorations = true;  // "Ansicht → Verzierungen anzeigen"
};

ViewPreferences LoadViewPreferences();
void SaveViewPreferences(const ViewPreferences& preferences);

}  // namespace tilora
