// The art templates' placeholders: values, derived colours and numbers, and the mistakes that must fail the build.

#include "art/Template.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Values are plain strings, read as a colour or a number only when a filter needs one. `base` is
// opaque, `half` carries an opacity, and `t` is there to be used as a filter argument, $t.
const art::Vars kVars = {{"base", "#FF8000"}, {"n", "7"}, {"y", "8"}, {"t", "0.5"}, {"half", "#80808080"}};

TEST(ArtTemplate, FillsNamesAndFilters) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Lighten moves each channel towards 255 and darken towards 0, rounding halves up: at 0.5, FF
    // 80 00 becomes FF C0 80 or 80 40 00. Filters run left to right, so 8 times 0.5 less 1 is 3;
    // the other order would give 3.5.
    const Case cases[] = {
        {"<text>{{n}}</text>", "<text>7</text>"},
        {"{{ n }}{{n}}", "77"},
        {"{{base|lighten:0.5}}", "#FFC080"},
        {"{{base|darken:0.5}}", "#804000"},
        {"{{base|darken:$t}}", "#804000"},
        {"{{base|mix:#0000FF:1}}", "#0000FF"},
        {"{{base|alpha:0.5}}", "#FF800080"},
        {"{{half|lighten:1}}", "#FFFFFF80"},  // blends keep the opacity
        {"{{y|add:2.5}}", "10.5"},
        {"{{y|mul:0.5|add:-1}}", "3"},
        {"no placeholders { } }}", "no placeholders { } }}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(art::Expand(c.text, kVars, "case.svg"), c.expected) << "template: " << c.text;
    }
}

TEST(ArtTemplate, MistakesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"line one\n{{bse}}", "case.svg:2: unknown name 'bse'"},
        {"{{base|blur:2}}", "case.svg:1: unknown filter 'blur'"},
        {"{{n|lighten:0.2}}", "not a colour: '7'"},
        {"{{base|add:1}}", "not a number: '#FF8000'"},
        {"{{base|lighten}}", "takes 1 argument"},
        {"{{base|darken:$missing}}", "unknown name 'missing'"},
        {"\n\n{{n", "case.svg:3: placeholder is not closed"},
    };
    for (const Case& c : cases) {
        // If Expand returns, control reaches ADD_FAILURE. Only std::runtime_error is caught, so an
        // exception of an unrelated type also fails the test.
        try {
            (void)art::Expand(c.text, kVars, "case.svg");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << "template: " << c.text << "\nexpected to contain: " << c.fragment << "\ngot: " << e.what();
        }
    }
}

}  // namespace
