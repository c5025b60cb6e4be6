import QtQuick
import QtTest
import Tavorin.Ui

// Star rating: hover preview, clicks, the word; crowd stars.
Item {
    id: root
    width: 600
    height: 200

    Component {
        id: rating
        StarRatingView {
            size: 16
            property var rated: []
            onRate: (stars) => rated.push(stars)
        }
    }
    Component { id: crowd; CrowdStarsView {} }

    TestCase {
        name: "Stars"
        when: windowShown

        function init() { failOnWarning(/.?/) }

        function star(view, n) {
            return view.children[0].children[n - 1]
        }
        function word(view) {
            return findChild(view, "ratingWord")
        }

        function test_states_data() {
            return [
                { tag: "no song", stars: undefined, hover: 0, filled: 0, word: "Unrated", opacity: 0 },
                { tag: "unrated", stars: 0, hover: 0, filled: 0, word: "Unrated", opacity: 1 },
                { tag: "three", stars: 3, hover: 0, filled: 3, word: "Good", opacity: 1 },
                { tag: "hover two on five", stars: 5, hover: 2, filled: 2, word: "OK", opacity: 0.8 },
                { tag: "hover one", stars: 4, hover: 1, filled: 1, word: "X - delete?", opacity: 0.8 },
            ]
        }
        function test_states(data) {
            const view = createTemporaryObject(rating, root, { stars: data.stars })
            if (data.hover > 0)
                mouseMove(star(view, data.hover), 5, 5)
            tryCompare(view, "shown", data.filled)
            compare(word(view).text, data.word)
            compare(word(view).opacity, data.opacity)
            compare(word(view).color, data.hover === 1 ? Theme.red : Theme.textSecondary)
            for (let n = 1; n <= 5; ++n)
                compare(star(view, n).filled, n <= data.filled)
        }

        function test_clickRates() {
            const view = createTemporaryObject(rating, root, { stars: 3 })
            mouseClick(star(view, 3))
            mouseClick(star(view, 5))
            compare(view.rated, [3, 5])
            compare(view.stars, 3) // the caller changes the rating
            compare(star(view, 1).Accessible.name, "Rate 1 stars, X - delete?")
        }

        // With no song the stars neither preview nor explain themselves: no filled star, no
        // word, no tooltip, and a click rates nothing.
        function test_noSongCannotBeRated() {
            const view = createTemporaryObject(rating, root, { stars: undefined })
            mouseMove(star(view, 3), 5, 5)
            wait(50)
            compare(view.hovered, undefined)
            compare(view.shown, 0)
            compare(word(view).opacity, 0)
            for (let n = 1; n <= 5; ++n)
                compare(star(view, n).filled, false)
            verify(Tips.target !== star(view, 3))
            mouseClick(star(view, 2))
            compare(view.rated, [])
            // A song arriving under the resting pointer shows its own rating.
            view.stars = 4
            compare(view.shown, 4)
        }

        function test_movingBetweenStarsKeepsThePreview() {
            const view = createTemporaryObject(rating, root, { stars: 1 })
            mouseMove(star(view, 2), 5, 5)
            mouseMove(star(view, 3), 5, 5)
            compare(view.hovered, 3)
        }

        function test_crowdStars() {
            const view = createTemporaryObject(crowd, root, { score: 3.46 })
            compare(view.stars, 3)
            compare(view.children[view.children.length - 1].text, "3.5")
            verify(view.Accessible.name.indexOf("Good (3.5)") > 0)
        }
    }
}
