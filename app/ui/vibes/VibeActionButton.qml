import QtQuick
import Tavorin.Ui

// The wide call to action of the vibe windows: bold white label and symbol on the vibe
// gradient with a purple glow.
AccentActionButton {
    fill: VibeGradient {}
    glow: Theme.alpha(Theme.purple, 0.45)
    ink: "white"
}
