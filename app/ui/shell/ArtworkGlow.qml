import QtQuick
import Tavorin.Ui

// The animated backdrop between the this-song panel and the What-to-play panel: a moving
// glow of the artwork's colours, the song's title and artist drifting across, and its year
// (or "Find Year") drifting on a path of its own. A right click opens its menu.
Item {
    id: glow
    required property QtObject appModel
    readonly property alias backdrop: backdrop

    objectName: "artworkGlow"
    clip: true

    Backdrop { id: backdrop; appModel: glow.appModel }

    // The desktop's reduce-motion switch.
    readonly property bool reduceMotion: Motion.reduceMotion
    readonly property bool moving: BackdropSettings.animate && backdrop.playing && !reduceMotion
    readonly property bool roomy: height > 80
    // Seconds since the backdrop was made, times the speed: all motion follows this one
    // clock, so after a pause everything continues where the clock puts it. (A small
    // number, which the shader's single precision keeps exact.)
    readonly property real t: Math.max(0, clock.seconds - started) * speed
    readonly property real started: Date.now() / 1000
    // Held here, so a step reads no stored setting.
    readonly property real speed: BackdropSettings.speed

    // Steps at the ambient pace (at most 30 a second, a few where no GPU draws), none
    // while nothing moves or the window is not shown.
    AmbientClock {
        id: clock
        running: glow.moving && glow.visible && glow.roomy && glow.Window.visibility !== Window.Minimized
            && glow.Window.visibility !== Window.Hidden
    }

    // A new song fades the old layers out and the new ones in.
    property string shownKey: backdrop.key
    Connections {
        target: backdrop
        function onSongChanged() { if (backdrop.key !== glow.shownKey) keyFade.restart() }
    }
    SequentialAnimation {
        id: keyFade
        NumberAnimation { target: layers; property: "opacity"; to: 0; duration: 750; easing.type: Easing.InOutQuad }
        ScriptAction { script: glow.shownKey = backdrop.key }
        NumberAnimation { target: layers; property: "opacity"; to: 1; duration: 750; easing.type: Easing.InOutQuad }
    }

    Item {
        id: layers
        anchors.fill: parent
        visible: glow.roomy

        ShaderEffect {
            id: colours
            objectName: "backdropColours"
            anchors.fill: parent
            visible: BackdropSettings.showsColours && backdrop.hasArtwork && GraphicsInfo.api !== GraphicsInfo.Software
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 400 } }
            property real t: glow.t
            property real aspect: Math.max(1, width) / Math.max(1, height)
            property real strength: BackdropSettings.colourOpacity
            property color c0: backdrop.hasArtwork ? backdrop.colourAt(0) : "transparent"
            property color c1: backdrop.hasArtwork ? backdrop.colourAt(1) : "transparent"
            property color c2: backdrop.hasArtwork ? backdrop.colourAt(2) : "transparent"
            property color c3: backdrop.hasArtwork ? backdrop.colourAt(3) : "transparent"
            property color c4: backdrop.hasArtwork ? backdrop.colourAt(4) : "transparent"
            property color c5: backdrop.hasArtwork ? backdrop.colourAt(5) : "transparent"
            property color c6: backdrop.hasArtwork ? backdrop.colourAt(6) : "transparent"
            property color c7: backdrop.hasArtwork ? backdrop.colourAt(7) : "transparent"
            property color c8: backdrop.hasArtwork ? backdrop.colourAt(8) : "transparent"
            fragmentShader: "qrc:/shaders/backdrop.frag.qsb"
        }
        // Software rendering draws no shaders: a still glow of the centre colour instead.
        Rectangle {
            visible: BackdropSettings.showsColours && backdrop.hasArtwork && GraphicsInfo.api === GraphicsInfo.Software
            anchors.centerIn: parent
            width: parent.width * 0.8
            height: parent.height * 0.8
            radius: height / 2
            color: backdrop.hasArtwork ? backdrop.colourAt(4) : "transparent"
            opacity: BackdropSettings.colourOpacity * 0.5
        }

        Column {
            id: title
            objectName: "backdropTitle"
            visible: BackdropSettings.showsTitle && backdrop.title !== ""
            spacing: 4
            readonly property real base: BackdropSettings.titleBase(backdrop.title, glow.width)
            readonly property real rangeX: Math.max(glow.width - width, 0)
            readonly property real rangeY: Math.max(glow.height - height, 0)
            x: rangeX > 1 ? BackdropSettings.bounce(15 * glow.t, rangeX) : 0
            y: rangeY > 1 ? BackdropSettings.bounce(10 * glow.t + 37, rangeY) : 0
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: backdrop.title
                color: "white"
                opacity: BackdropSettings.textOpacity
                font.pixelSize: Math.max(1, title.base * 0.9 * BackdropSettings.scale)
                font.weight: Font.Black
                font.letterSpacing: -0.5
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: backdrop.artist
                color: "white"
                opacity: BackdropSettings.textOpacity
                font.pixelSize: Math.max(1, title.base * 0.45 * BackdropSettings.scale)
                font.weight: Font.DemiBold
            }
        }

        FloatingYear {
            objectName: "backdropYear"
            visible: BackdropSettings.showsYear && backdrop.yearText !== ""
            text: backdrop.yearText
            area: Qt.size(glow.width, glow.height)
            t: glow.t
        }
    }

    ContextTap {
        onMenuRequested: (position) => menu.popup(glow, position.x, position.y)
    }

    FloatingYear {
        objectName: "findYear"
        visible: glow.roomy && BackdropSettings.showsYear && backdrop.yearText === "" && backdrop.findYearOffered
        text: "Find Year"
        area: Qt.size(glow.width, glow.height)
        t: glow.t
        tappable: true
        caught: backdrop.lookingUp
        onTapped: backdrop.findYear()
    }

    ThemedMenu {
        id: menu
        objectName: "backdropMenu"
        Instantiator {
            model: BackdropSettings.menu
            delegate: MenuItemOrSeparator {
                required property var modelData
                entry: modelData
                // Closed first: the choice rebuilds the menu's items, this one too, and a
                // menu whose chosen item has gone is not closed by it.
                onChosen: (action) => {
                    menu.close()
                    BackdropSettings.perform(action)
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
