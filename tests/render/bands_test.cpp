// The rows where bands of equal weight start.

#include "render/vxbands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

// Objects that no band draws (above or below the picture, or the part of a span outside it) do
// not pull the boundaries to the picture's edges: an even spread over the rows stays even.
TEST(BandWeights, ObjectsOutsideThePictureWeighNothing)
{
    struct Case {
        const char* what;
        double a, b, count;
    };
    const Case cases[] = {
        {"nothing else", 0, 0, 0},
        {"above", -500, -1, 1e6},
        {"below", 100, 900, 1e6},
        {"across the picture from above", -9900, 99, 1e6},
        {"across the picture to below", 0, 9999, 1e6},
    };
    for (const Case& c : cases) {
        VXBandWeights weights(100);
        weights.Add(0, 99, 100);
        weights.Add(c.a, c.b, c.count);
        EXPECT_THAT(weights.Rows(2), ElementsAre(0, 50, 100)) << c.what;
    }
}
