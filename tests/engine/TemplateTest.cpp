// Templates: trees with components and properties, references resolved in a second pass, nested templates,
// problems logged while the rest builds, and copies of node trees through the registry.
#include "EngineTestSupport.h"
#include "ResourceTestSupport.h"

#include "engine/core/Layers.h"
#include "TestLayers.h"
#include "engine/core/Log.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/Instantiate.h"
#include "engine/template/Prefab.h"
#include "engine/resources/SpriteResource.h"
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace templatetest {

// Star skips to 4, so a mapping by position in the list instead of by value would be noticed.
enum class Shape : int { Square = 0, Round = 1, Star = 4 };

// Between them the members cover the value types that the tests write in JSON. The defaults matter
// too: the test with bad input expects them to survive.
class Widget : public engine::Component {
public:
    int count = 0;
    float weight = 1.0f;
    std::string label;
    engine::Color tint;
    engine::Vector2 offset;
    Shape shape = Shape::Square;
    std::vector<int> steps;
    bool flag = false;
    int kind = 0;  // declared as "type": it lives in "props"
    std::shared_ptr<const engine::Sprite> sprite;
    // Counts the calls of the setter, so a test can tell that a property is set through it and
    // once.
    int setCalls = 0;

    int Level() const { return level_; }
    void SetLevel(int level) {
        level_ = level;
        ++setCalls;
    }

private:
    // Private, so the registry has to go through Level and SetLevel.
    int level_ = 0;
};

class BigWidget : public Widget {
public:
    int extra = 0;
};

// Holds references; notes what it saw when it woke and when its OnLoaded hook ran.
class Holder : public engine::Component {
public:
    engine::Handle<engine::Node> target;
    // The template names a node here too; the reference resolves to the Widget on that node.
    engine::Handle<Widget> widget;
    std::vector<engine::Handle<engine::Node>> items;
    engine::Prefab row;
    // Stays empty until Awake runs. Describe gives "none/none" when it finds no references, so not
    // woken and woken without references can be told apart.
    std::string seenAtAwake;
    std::string seenAtLoaded;

protected:
    void Awake() override { seenAtAwake = Describe(); }

public:
    std::string Describe() const {
        return (target ? target->Name() : std::string("none")) + "/" + (widget ? widget->label : std::string("none"));
    }
};

// Missing from RegisterTestTypes, so copying a node that carries it logs a warning and leaves it
// out.
class Unregistered : public engine::Component {};

void RegisterTestTypes() {
    engine::RegisterComponent<Widget>("TestWidget")
        .Field("count", &Widget::count)
        .Field("weight", &Widget::weight)
        .Field("label", &Widget::label)
        .Field("tint", &Widget::tint)
        .Field("offset", &Widget::offset)
        .Field("shape", &Widget::shape)
        .Field("steps", &Widget::steps)
        .Field("flag", &Widget::flag)
        .Field("type", &Widget::kind)
        .Field("sprite", &Widget::sprite)
        .Property("level", &Widget::Level, &Widget::SetLevel);
    // Base brings in the properties of Widget, so label and level can be set on a TestBigWidget.
    engine::RegisterComponent<BigWidget>("TestBigWidget").Base<Widget>().Field("extra", &BigWidget::extra);
    engine::RegisterComponent<Holder>("TestHolder")
        .Field("target", &Holder::target)
        .Field("widget", &Holder::widget)
        .Field("items", &Holder::items)
        .Field("row", &Holder::row)
        .OnLoaded([](Holder& holder, engine::TemplateReader&) { holder.seenAtLoaded = holder.Describe(); });
}

}  // namespace templatetest

template <>
struct engine::EnumNames<templatetest::Shape> {
    // The size has to match the rows: a missing row would be filled with an empty name for Square,
    // whose value is 0.
    static constexpr std::array<std::pair<std::string_view, templatetest::Shape>, 3> kValues{{
        {"Square", templatetest::Shape::Square},
        {"Round", templatetest::Shape::Round},
        {"Star", templatetest::Shape::Star},
    }};
};

namespace {

using namespace templatetest;
using enginetest::TempResourceFolder;
using nlohmann::json;

struct TemplateTest : ::testing::Test {
    // Component types and layer names are looked up while a template is built, so both have to be
    // known before any test body runs.
    TemplateTest() {
        RegisterTestTypes();
        testlayers::NameTestLayers();
    }
    engine::Engine engine;
};

// Reference paths start at the template's root, whichever node carries the component. Row doubles
// as a plain child and as the prefab the holder keeps. One number for scale stands for all three
// axes. Both the build test and the serializing test use this template, so a change here alters
// what both expect.
const json kPanel = R"({
  "name": "Panel", "layer": "Panel", "rect": {"stretch": true, "pivot": [0, 1]},
  "components": [
    {"type": "TestHolder", "target": "Body/Label", "widget": "Body/Label", "items": ["Body", "Body/Label", ""],
     "row": "Row"}
  ],
  "children": [
    {"name": "Body", "rect": {"anchoredPosition": [10, -20], "sizeDelta": [300, 40], "scale": 2, "rotation": 90},
     "children": [
       {"name": "Label", "active": false, "tag": "Caption",
        "components": [{"type": "TestWidget", "count": 3, "weight": 0.5, "label": "hello", "tint": "FF000080",
                        "offset": {"x": 1, "y": 2}, "shape": "Star", "steps": [1, 2, 3], "flag": true,
                        "level": 7, "props": {"type": 9}}]}
     ]},
    {"name": "Row", "active": false, "layer": "Hidden"}
  ]
})"_json;

TEST_F(TemplateTest, BuildsTheTreeWithComponentsValuesAndReferences) {
    engine::LogCapture log;
    // The second argument is the name that log lines about this template begin with.
    auto panel = engine::Template::FromJson(kPanel, "View/Panel");
    engine::Node* root = engine::Instantiate(panel);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Panel(Clone)");
    EXPECT_EQ(root->Parent(), nullptr) << "top level of the scene without a parent";
    EXPECT_TRUE(root->ActiveInHierarchy());

    engine::Node* body = root->Find("Body");
    engine::Node* label = root->Find("Body/Label");
    engine::Node* row = root->Find("Row");
    ASSERT_TRUE(body && label && row);
    EXPECT_EQ(root->Layer(), testlayers::kPanel);
    EXPECT_EQ(body->Layer(), testlayers::kPanel) << "children take the parent's layer";
    EXPECT_EQ(row->Layer(), testlayers::kHidden);
    EXPECT_FALSE(label->ActiveSelf());
    EXPECT_FALSE(row->ActiveSelf());
    EXPECT_EQ(label->Tag(), "Caption");

    const engine::RectTransform& rootRect = root->Transform();
    // "stretch" spreads the anchors from 0 to 1 and leaves no extra size, so the panel fills its
    // parent.
    EXPECT_EQ(rootRect.anchorMin, (engine::Vector2{0, 0}));
    EXPECT_EQ(rootRect.anchorMax, (engine::Vector2{1, 1}));
    EXPECT_EQ(rootRect.sizeDelta, (engine::Vector2{0, 0}));
    EXPECT_EQ(rootRect.pivot, (engine::Vector2{0, 1}));
    const engine::RectTransform& bodyRect = body->Transform();
    EXPECT_EQ(bodyRect.anchoredPosition, (engine::Vector2{10, -20}));
    EXPECT_EQ(bodyRect.sizeDelta, (engine::Vector2{300, 40}));
    EXPECT_EQ(bodyRect.localScale, (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(bodyRect.localRotation, 90.0f);
    EXPECT_EQ(bodyRect.pivot, (engine::Vector2{0.5f, 0.5f})) << "members not given keep the defaults";

    auto* widget = label->GetComponent<Widget>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->count, 3);
    EXPECT_FLOAT_EQ(widget->weight, 0.5f);
    EXPECT_EQ(widget->label, "hello");
    // FF000080 is read as red, green, blue, alpha: FF is 255 and 80 is 128.
    EXPECT_EQ(widget->tint, engine::Color::FromBytes(255, 0, 0, 128));
    EXPECT_EQ(widget->offset, (engine::Vector2{1, 2}));
    EXPECT_EQ(widget->shape, Shape::Star);
    EXPECT_EQ(widget->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(widget->flag);
    EXPECT_EQ(widget->Level(), 7);
    EXPECT_EQ(widget->setCalls, 1);
    EXPECT_EQ(widget->kind, 9) << "a property named \"type\" is read from \"props\"";

    auto* holder = root->GetComponent<Holder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->target.Get(), label);
    EXPECT_EQ(holder->widget.Get(), widget);
    ASSERT_EQ(holder->items.size(), 3u);
    EXPECT_EQ(holder->items[0].Get(), body);
    EXPECT_EQ(holder->items[1].Get(), label);
    EXPECT_EQ(holder->items[2].Get(), root) << "\"\" is the template's root";
    EXPECT_EQ(holder->row.GetNode(), row);
    // The name and the label belong to another node, further down the tree. Seeing both means that
    // the whole tree, values included, was done before the hook ran.
    EXPECT_EQ(holder->seenAtLoaded, "Label/hello") << "OnLoaded runs after every reference is resolved";
    EXPECT_EQ(holder->seenAtAwake, "Label/hello") << "Awake runs only once the tree is complete";
    // gtest evaluates the message only when the check fails, and then there is a first line to
    // read; front() of an empty list would be undefined.
    EXPECT_TRUE(log.Lines().empty()) << "a clean template logs nothing; first line: " << log.Lines().front().text;
}

TEST_F(TemplateTest, NameParentAndInactiveRoot) {
    engine::Node* parent = engine.CreateNode("Canvas");
    json inactive = {{"name", "Dialog"}, {"active", false}, {"components", {{{"type", "TestHolder"}}}}};
    engine::Node* view = engine::Instantiate(engine::Template::FromJson(inactive), parent, true, "PauseView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Name(), "PauseView");
    EXPECT_EQ(view->Parent(), parent);
    EXPECT_FALSE(view->ActiveSelf());
    EXPECT_EQ(view->GetComponent<Holder>()->seenAtAwake, "") << "an inactive root does not wake";
    // Waking happens inside SetActive, with no step of the engine between. The holder in this
    // template names no references, hence none/none.
    view->SetActive(true);
    EXPECT_EQ(view->GetComponent<Holder>()->seenAtAwake, "none/none");
}

TEST_F(TemplateTest, BaseTypePropertiesApplyToTheDerivedType) {
    json big = {{"components", {{{"type", "TestBigWidget"}, {"label", "big"}, {"level", 4}, {"extra", 2}}}}};
    engine::Node* node = engine::Instantiate(engine::Template::FromJson(big));
    auto* widget = node->GetComponent<BigWidget>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->label, "big");
    EXPECT_EQ(widget->Level(), 4);
    EXPECT_EQ(widget->extra, 2);
    // Compares addresses, so an equal but second entry would fail. The fixture relies on it, as it
    // registers the same types for every test.
    EXPECT_EQ(&engine::RegisterComponent<BigWidget>("TestBigWidget"),
              engine::ComponentRegistry::Global().Find("TestBigWidget"))
        << "registering again answers the same entry";
}

TEST_F(TemplateTest, ProblemsAreLoggedAndTheRestStillBuilds) {
    // Faults sit beside valid parts: A has bad values next to a good label, and "not a node"
    // follows two good children. That shows whether one fault stops the reading of the rest.
    const json broken = R"({
      "name": "Broken", "colour": "red",
      "components": [{"type": "Nope"}, {"label": "no type"}],
      "children": [
        {"name": "A", "layer": "NoSuchLayer", "rect": {"size": [1, 2], "pivot": "middle"},
         "components": [{"type": "TestWidget", "count": "three", "colour": 1, "label": "kept", "level": 2.5}]},
        {"name": "B", "components": [{"type": "TestHolder", "target": "Missing/Node", "widget": "B"}]},
        "not a node"
      ]
    })"_json;
    engine::LogCapture log;
    engine::Node* root = engine::Instantiate(engine::Template::FromJson(broken, "View/Broken"));
    ASSERT_NE(root, nullptr);

    struct Case {
        engine::LogLevel level;
        const char* fragment;
    };
    // Exactly one line is expected for each fragment, so a fault reported twice fails as well.
    // Where a fragment names the node, (root) stands for the top one. The path "B" does lead to a
    // node, but one without a Widget, so there it is the component that is missing.
    const Case cases[] = {
        {engine::LogLevel::Error, "View/Broken: (root): unknown component type 'Nope'"},
        {engine::LogLevel::Error, "a component entry needs a \"type\" name"},
        {engine::LogLevel::Error, "a node must be a JSON object"},
        {engine::LogLevel::Warning, "(root): a node has no member \"colour\""},
        {engine::LogLevel::Warning, "'A': unknown layer \"NoSuchLayer\""},
        {engine::LogLevel::Warning, "\"rect\" has no member \"size\""},
        {engine::LogLevel::Warning, "\"rect.pivot\" cannot take \"middle\""},
        {engine::LogLevel::Warning, "'A': 'TestWidget.count' cannot take \"three\""},
        {engine::LogLevel::Warning, "'A': 'TestWidget' has no property 'colour'"},
        {engine::LogLevel::Warning, "'TestWidget.level' cannot take 2.5"},
        {engine::LogLevel::Warning, "'B': no node at \"Missing/Node\""},
        {engine::LogLevel::Warning, "'B': no such component at \"B\""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(log.Count(test.level, test.fragment), 1u) << "expected one " << engine::LogLevelName(test.level)
                                                             << " line with: " << test.fragment;

    auto* widget = root->Find("A")->GetComponent<Widget>();
    ASSERT_NE(widget, nullptr) << "a component with bad properties is still built";
    EXPECT_EQ(widget->label, "kept");
    EXPECT_EQ(widget->count, 0) << "a bad value keeps the default";
    // 2.5 is refused for an int rather than cut to 2.
    EXPECT_EQ(widget->Level(), 0);
    EXPECT_EQ(root->Find("A")->Transform().pivot, (engine::Vector2{0.5f, 0.5f}));
    ASSERT_NE(root->Find("B"), nullptr);
    EXPECT_FALSE(root->Find("B")->GetComponent<Holder>()->target);
    // A and B; the text entry builds no node.
    EXPECT_EQ(root->ChildCount(), 2u);
}

TEST_F(TemplateTest, NestedTemplatesBuildInPlaceWithTheirOwnReferences) {
    // Has to be filled before the board is built, since nested templates are looked up by these
    // paths.
    TempResourceFolder res;
    res.WriteJson("Prefabs/Brick", R"({
      "name": "Brick", "rect": {"sizeDelta": [190, 190]},
      "components": [{"type": "TestHolder", "target": "Face", "widget": "Face"}],
      "children": [{"name": "Face", "components": [{"type": "TestWidget", "label": "face"}]}]
    })"_json);
    res.WriteJson("Prefabs/Loop", R"({"name": "Loop", "children": [{"template": "Prefabs/Loop"}]})"_json);
    // The first entry adds to its nested template: a name, a position, one more component and one
    // more child. The second overrides the active flag alone, so the rest has to come from Brick
    // itself.
    const json board = R"({
      "name": "Board",
      "components": [{"type": "TestHolder", "target": "First/Extra", "widget": "First/Face"}],
      "children": [
        {"template": "Prefabs/Brick", "name": "First", "rect": {"anchoredPosition": [95, 95]},
         "components": [{"type": "TestWidget", "label": "added"}], "children": [{"name": "Extra"}]},
        {"template": "Prefabs/Brick", "active": false},
        {"template": "Prefabs/Loop"},
        {"template": "Prefabs/Nowhere"}
      ]
    })"_json;
    engine::LogCapture log;
    engine::Node* root = engine::Instantiate(engine::Template::FromJson(board, "View/Board"));
    ASSERT_NE(root, nullptr);

    engine::Node* first = root->Find("First");
    ASSERT_NE(first, nullptr);
    // The instance's rect gives just anchoredPosition; members are overridden one by one, and
    // sizeDelta survives.
    EXPECT_EQ(first->Transform().sizeDelta, (engine::Vector2{190, 190})) << "the nested root's own rect";
    EXPECT_EQ(first->Transform().anchoredPosition, (engine::Vector2{95, 95})) << "overridden by the instance";
    EXPECT_EQ(first->GetComponent<Widget>()->label, "added");
    ASSERT_NE(first->Find("Extra"), nullptr);
    EXPECT_EQ(first->GetChild(0)->Name(), "Face") << "the template's children come first";

    auto* inner = first->GetComponent<Holder>();
    // Both templates carry references: "Face" in Brick is looked up from the nested root,
    // "First/Face" in Board from the root of Board.
    EXPECT_EQ(inner->target.Get(), first->Find("Face")) << "nested references start at the nested root";
    auto* outer = root->GetComponent<Holder>();
    EXPECT_EQ(outer->target.Get(), first->Find("Extra"));
    EXPECT_EQ(outer->widget.Get(), first->Find("Face")->GetComponent<Widget>());

    engine::Node* second = root->GetChild(1);
    // A nested instance without a name keeps the template's, without the (Clone) that an unnamed
    // top node gets.
    EXPECT_EQ(second->Name(), "Brick");
    EXPECT_FALSE(second->ActiveSelf());
    EXPECT_EQ(second->GetComponent<Holder>()->target.Get(), second->Find("Face"));

    EXPECT_EQ(log.Count(engine::LogLevel::Error, "template \"Prefabs/Loop\" contains itself"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "template \"Prefabs/Nowhere\" not found"), 1u);
    // First, Brick and Loop; the template that was not found leaves no node.
    EXPECT_EQ(root->ChildCount(), 3u) << "the looping template's outer level is built, its inner one refused";
}

TEST_F(TemplateTest, PersistentNodesMoveUnderThePersistentRoot) {
    const json scene = R"({"name": "Launcher", "children": [
        {"name": "CanvasRoot", "persistent": true}, {"name": "Board"}]})"_json;
    engine::Node* root = engine::Instantiate(engine::Template::FromJson(scene));
    engine::Node* canvas = engine.Find("CanvasRoot");
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->IsPersistent());
    // Moved while the template is built: it hangs under the persistent root already and is no
    // longer found below the scene's own node.
    EXPECT_EQ(root->Find("CanvasRoot"), nullptr);
    engine.ClearScene();
    engine.Step(enginetest::kDt);
    EXPECT_NE(engine.Find("CanvasRoot"), nullptr);
}

// A brick kept in the scene as a template node, copied as the board fills.
TEST_F(TemplateTest, CopiesOfNodeTreesRemapInnerReferencesAndKeepOuterOnes) {
    engine::Node* outside = engine.CreateNode("Outside");
    // Both cells have the same name; a path finds the first. The target is written as an object
    // with "path", another form of the plain string.
    const json brick = R"({
      "name": "Brick", "active": false, "tag": "Brick", "rect": {"sizeDelta": [190, 190]},
      "components": [{"type": "TestHolder", "target": {"path": "Cells/Cell"}, "items": ["Cells/Cell", ""]}],
      "children": [{"name": "Cells", "children": [
        {"name": "Cell", "components": [{"type": "TestWidget", "label": "one"}]},
        {"name": "Cell", "components": [{"type": "TestWidget", "label": "two", "enabled": false, "level": 3},
                                         {"type": "TestWidget", "label": "three"}]}
      ]}]
    })"_json;
    engine::Node* original = engine::Instantiate(engine::Template::FromJson(brick), nullptr, true, "Brick");
    auto* holder = original->GetComponent<Holder>();
    engine::Node* secondCell = original->Find("Cells")->GetChild(1);
    // Point at the second of two same-named cells and at its second widget: names alone could not say which.
    holder->target = engine::HandleOf(secondCell);
    // Index 1 is the widget labelled three.
    holder->widget = engine::HandleOf(secondCell->GetComponents<Widget>()[1]);
    holder->items.push_back(engine::HandleOf(outside));
    original->AddComponent<Unregistered>();
    // Made in memory and not loaded from a resource path, so a copy has no file to load it from;
    // the pointer itself must carry over.
    auto solid = engine::Sprite::FromTexture(engine::Texture::MakeSolid(4, 4, engine::Color::White(), "solid"));
    secondCell->GetComponent<Widget>()->sprite = solid;

    engine::Node* parent = engine.CreateNode("Field");
    engine::LogCapture log;
    // The overload for a live node: the values set by code above have to come over, not just those
    // of the JSON.
    engine::Node* copy = engine::Instantiate(*original, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Brick(Clone)");
    EXPECT_EQ(copy->Parent(), parent);
    EXPECT_FALSE(copy->ActiveSelf()) << "the copy takes the original's own active flag";
    EXPECT_EQ(copy->Tag(), "Brick");
    EXPECT_EQ(copy->Transform(), original->Transform());
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "is not copied"), 1u);

    engine::Node* copiedSecond = copy->Find("Cells")->GetChild(1);
    auto* copied = copy->GetComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->target.Get(), copiedSecond) << "inner references point into the copy";
    ASSERT_EQ(copiedSecond->GetComponents<Widget>().size(), 2u);
    // Checks the second of two widgets on the second of two cells, so a reference mapped by name
    // or by type would land on the wrong one.
    EXPECT_EQ(copied->widget.Get(), copiedSecond->GetComponents<Widget>()[1]);
    ASSERT_EQ(copied->items.size(), 3u);
    EXPECT_EQ(copied->items[0].Get(), copy->Find("Cells")->GetChild(0));
    EXPECT_EQ(copied->items[1].Get(), copy);
    EXPECT_EQ(copied->items[2].Get(), outside) << "outer references stay as they are";

    auto* two = copiedSecond->GetComponents<Widget>()[0];
    EXPECT_EQ(two->label, "two");
    EXPECT_EQ(two->Level(), 3);
    EXPECT_FALSE(two->Enabled()) << "a disabled component stays disabled";
    // Compares pointers, so both share one sprite object.
    EXPECT_EQ(two->sprite, solid) << "a sprite made by code is handed to the copy as it is";

    // Changes the copy in two ways, its active flag and a field; the checks after it look at the
    // original for both.
    copy->SetActive(true);
    two->label = "changed";
    EXPECT_EQ(secondCell->GetComponents<Widget>()[0]->label, "two") << "the copy shares nothing with the original";
    EXPECT_FALSE(original->ActiveSelf());
}

TEST_F(TemplateTest, CopiesKeepTheirLocalLayoutOrTheirPlaceOnTheScreen) {
    engine::Node* left = engine.CreateNode("Left");
    left->Transform().anchoredPosition = {-200, 0};
    engine::Node* right = engine.CreateNode("Right");
    right->Transform().anchoredPosition = {300, 50};
    engine::Node* brick = left->CreateChild("Brick");
    brick->Transform().anchoredPosition = {10, 20};

    // The third argument is left at its default, which keeps the local position: 10, 20 under
    // another parent.
    engine::Node* local = engine::Instantiate(*brick, right);
    EXPECT_EQ(local->Transform().anchoredPosition, (engine::Vector2{10, 20}));
    engine::Node* placed = engine::Instantiate(*brick, right, false);
    // On the screen the brick is at -200 + 10 = -190 and 0 + 20 = 20. Under Right, at 300, 50, the
    // same place is -190 - 300 = -490 and 20 - 50 = -30.
    EXPECT_EQ(placed->Transform().anchoredPosition, (engine::Vector2{-490, -30}));
    const engine::Vector2 want = engine::RectLayout::WorldPosition(*brick);
    const engine::Vector2 got = engine::RectLayout::WorldPosition(*placed);
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
}

TEST_F(TemplateTest, SerializeNodeWritesReferencesAsPaths) {
    engine::Node* root = engine::Instantiate(engine::Template::FromJson(kPanel), nullptr, true, "Panel");
    // A node outside the tree has no path from its root, so it is written as null.
    root->GetComponent<Holder>()->items.push_back(engine::HandleOf(engine.CreateNode("Elsewhere")));
    const json written = engine::SerializeNode(*root);
    const json& entry = written["components"][0];
    EXPECT_EQ(entry["type"], "TestHolder");
    EXPECT_EQ(entry["target"], "Body/Label");
    EXPECT_EQ(entry["items"], json::parse(R"(["Body", "Body/Label", "", null])"));
    // Wrapped in "props" again on writing, so that it does not clash with the entry's own "type".
    EXPECT_EQ(written["children"][0]["children"][0]["components"][0]["props"]["type"], 9);

    // What is written builds the same tree again.
    engine::Node* again = engine::Instantiate(engine::Template::FromJson(written));
    // Paths do not contain the root's name, so it does not matter that this one is called
    // Panel(Clone).
    EXPECT_EQ(again->GetComponent<Holder>()->target.Get(), again->Find("Body/Label"));
    EXPECT_EQ(again->Find("Body/Label")->GetComponent<Widget>()->tint, engine::Color::FromBytes(255, 0, 0, 128));
}

}  // namespace
