// Scene files: what a valid file fills in, and one clear error naming the file
// and the JSON path for each way a file can be broken.
#include <gtest/gtest.h>

#include <string>

#include "host/scene/loader.h"
#include "host_fixture.h"

using namespace host;
using hosttest::HostTest;

namespace {

// The behaviour kind the scene texts below attach to their objects. It has a field of each sort
// these tests fill or break: whole number, fraction, flag, text, enum, object reference and
// vector. Go and GoWith differ in taking an argument, which the button rows need to provoke a
// mismatch both ways.
class Loaded : public Behaviour {
 public:
  enum Side { Left, Right };
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string title;
  Side side = Left;
  // Written in a scene as a name or a path such as b/c, and held here as the id of the object
  // found.
  ObjectRef target;
  Vec3 offset;
  void Go() {}
  void GoWith(int) {}
};
// Runs while the program's globals are set up, so the kind is known before a test loads a scene.
// The strings are the names the JSON must use, and the enum names stand in the order of Side's
// values, so "Right" becomes Loaded::Right.
Register<Loaded> reg("Loaded", [](KindBuilder<Loaded>& k) {
  k.Field("count", &Loaded::count)
      .Field("speed", &Loaded::speed)
      .Field("flag", &Loaded::flag)
      .Field("title", &Loaded::title)
      .EnumField("side", &Loaded::side, {"Left", "Right"})
      .Field("target", &Loaded::target)
      .Field("offset", &Loaded::offset)
      .Method("Go", &Loaded::Go)
      .Method("GoWith", &Loaded::GoWith);
});

// The references cross in both directions: a's target is b/c, which comes later in the file, and
// the button on c points back to a. Both can resolve only once the whole tree has been made, so a
// loader that looked names up while reading each object would fail here.
TEST(SceneLoader, FillsPartsFieldsAndReferences) {
  World w;
  LoadedScene s = LoadScene(w, nlohmann::json::parse(R"({ "objects": [
    { "name": "a", "tag": "Player", "position": [1, 2], "rotation": [0, 0, 30], "scale": 2,
      "sprite": { "picture": "ball", "collection": ["ball", "ball2"], "color": "#ff8000", "order": 4 },
      "collider": { "size": [2, 3], "offset": [0.5, 0], "trigger": true, "kind": "2d" },
      "behaviours": [ { "kind": "Loaded", "fields": { "count": 3, "speed": 1.5, "flag": true, "title": "hi",
                                                      "side": "Right", "target": "b/c", "offset": [1, 2, 3] } } ] },
    { "name": "b", "active": false, "children": [ { "name": "c", "button": { "method": "GoWith", "arg": 2, "target": "a" } } ] },
    { "name": "d", "behaviours": [ { "kind": "Loaded", "enabled": false } ] }
  ]})"),
                            "ok.json");
  // The objects are a, b, c and d: a child counts as created just as a root does.
  ASSERT_EQ(s.created.size(), 4u);
  Object& a = *w.Find("a");
  EXPECT_EQ(a.tag, "Player");
  // Two numbers are enough for a position, and the missing z becomes 0. Scale and collider size
  // fill a missing z with 1 instead, so that a flat object keeps its depth.
  EXPECT_EQ(a.localPosition(), (Vec3{1, 2, 0}));
  EXPECT_EQ(a.localEuler(), (Vec3{0, 0, 30}));
  // A single number scales x and y alike and leaves z at 1, so 2 becomes (2, 2, 1).
  EXPECT_EQ(a.localScale(), (Vec3{2, 2, 1}));
  ASSERT_TRUE(a.sprite);
  EXPECT_EQ(a.sprite->collection, (std::vector<std::string>{"ball", "ball2"}));
  // The green byte of #ff8000 is hex 80, which is 128, and it is stored as a fraction of 255,
  // about 0.502.
  EXPECT_FLOAT_EQ(a.sprite->color.g, 128 / 255.0f);
  EXPECT_EQ(a.sprite->sortingOrder, 4);
  ASSERT_TRUE(a.collider);
  EXPECT_TRUE(a.collider->is2D && a.collider->trigger);
  EXPECT_EQ(a.collider->size, (Vec3{2, 3, 1}));
  auto* l = a.Find<Loaded>();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->count, 3);
  EXPECT_FLOAT_EQ(l->speed, 1.5f);
  EXPECT_TRUE(l->flag);
  EXPECT_EQ(l->title, "hi");
  EXPECT_EQ(l->side, Loaded::Right);
  // The fixture text gives a path, so the expected id is looked up by the same path after the
  // load.
  EXPECT_EQ(l->target.id, w.FindPath("b/c")->id());
  EXPECT_EQ(l->offset, (Vec3{1, 2, 3}));
  Object& c = *w.FindPath("b/c");
  EXPECT_EQ(c.button->targetId, a.id());
  // b is switched off itself, while c is off in the hierarchy only through its parent.
  EXPECT_FALSE(w.Find("b")->activeSelf());
  EXPECT_FALSE(c.activeInHierarchy());
  // A disabled behaviour is still created and attached; just its enabled flag is off.
  EXPECT_FALSE(w.Find("d")->behaviours().front()->enabled());
}

// Every broken file: the message starts with the file and the JSON path.
TEST(SceneLoader, BrokenFilesNameTheFileAndThePath) {
  // One way to break a scene. The path is the JSON path the error must name, with array positions
  // counted from 0, and says is a piece of text that must appear somewhere in the message.
  struct Row {
    const char* what;
    const char* objects;  // the "objects" array
    const char* path;
    const char* says;
  };
  // The path goes down to the value at fault, so a bad second collection entry ends in
  // /collection/1. A missing name has no value to point at, so the object itself is named. A
  // behaviour given as a bare string is short for an object with that kind, which is why its error
  // still ends in /kind. The rows are valid JSON throughout, so the fault is the scene loader's to
  // find and not the parser's.
  const Row rows[] = {
      {"unknown key", R"([ { "name": "a", "colour": [1, 0, 0] } ])", "/objects/0/colour", "unknown key"},
      {"unknown key in a part", R"([ { "name": "a", "sprite": { "pict": "x" } } ])", "/objects/0/sprite/pict",
       "unknown key"},
      {"unknown key deep in the tree", R"([ { "name": "a" }, { "name": "b", "children": [ { "name": "c", "posit": 1 } ] } ])",
       "/objects/1/children/0/posit", "unknown key"},
      {"object without a name", R"([ { "tag": "x" } ])", "/objects/0", "name"},
      {"unknown behaviour kind", R"([ { "name": "a", "behaviours": [ { "kind": "Nope" } ] } ])",
       "/objects/0/behaviours/0/kind", "Nope"},
      {"unknown behaviour kind by name", R"([ { "name": "a", "behaviours": [ "Loaded", "Nope" ] } ])",
       "/objects/0/behaviours/1/kind", "Nope"},
      {"unknown field", R"([ { "name": "a", "behaviours": [ { "kind": "Loaded", "fields": { "cout": 1 } } ] } ])",
       "/objects/0/behaviours/0/fields/cout", "no field"},
      {"int field given text", R"([ { "name": "a", "behaviours": [ { "kind": "Loaded", "fields": { "count": "3" } } ] } ])",
       "/objects/0/behaviours/0/fields/count", "integer"},
      {"int field given a fraction", R"([ { "name": "a", "behaviours": [ { "kind": "Loaded", "fields": { "count": 2.5 } } ] } ])",
       "/objects/0/behaviours/0/fields/count", "integer"},
      {"bool field given a number", R"([ { "name": "a", "behaviours": [ { "kind": "Loaded", "fields": { "flag": 1 } } ] } ])",
       "/objects/0/behaviours/0/fields/flag", "true or false"},
      {"enum field given an unknown value",
       R"([ { "name": "a", "behaviours": [ { "kind": "Loaded", "fields": { "side": "Up" } } ] } ])",
       "/objects/0/behaviours/0/fields/side", "Up"},
      {"vector field too short", R"([ { "name": "a", "behaviours": [ { "kind": "Loaded", "fields": { "offset": [1] } } ] } ])",
       "/objects/0/behaviours/0/fields/offset", "expected"},
      {"position given text", R"([ { "name": "a", "position": "left" } ])", "/objects/0/position", "expected"},
      {"position with text inside", R"([ { "name": "a", "position": [1, "2"] } ])", "/objects/0/position/1", "number"},
      {"name given a number", R"([ { "name": 7 } ])", "/objects/0/name", "string"},
      {"active given text", R"([ { "name": "a", "active": "no" } ])", "/objects/0/active", "true or false"},
      {"sorting order given a fraction", R"([ { "name": "a", "sprite": { "order": 1.5 } } ])", "/objects/0/sprite/order",
       "integer"},
      {"collider of an unknown kind", R"([ { "name": "a", "collider": { "kind": "3D" } } ])", "/objects/0/collider/kind",
       "2d"},
      {"missing reference", R"([ { "name": "a", "behaviours": [ { "kind": "Loaded", "fields": { "target": "ghost" } } ] } ])",
       "/objects/0/behaviours/0/fields/target", "ghost"},
      {"missing reference by path", R"([ { "name": "a", "children": [ { "name": "b" } ],
                                          "behaviours": [ { "kind": "Loaded", "fields": { "target": "a/c" } } ] } ])",
       "/objects/0/behaviours/0/fields/target", "a/c"},
      {"button target missing", R"([ { "name": "a", "button": { "method": "Go", "target": "ghost" } } ])",
       "/objects/0/button/target", "ghost"},
      {"button bound to an unpublished method",
       R"([ { "name": "s", "behaviours": [ "Loaded" ] }, { "name": "b", "button": { "method": "Fly", "target": "s" } } ])",
       "/objects/1/button/method", "Fly"},
      {"button with an argument bound to a method without one",
       R"([ { "name": "s", "behaviours": [ "Loaded" ] }, { "name": "b", "button": { "method": "Go", "target": "s", "arg": 1 } } ])",
       "/objects/1/button/method", "Go"},
      {"button without an argument bound to a method with one",
       R"([ { "name": "s", "behaviours": [ "Loaded" ] }, { "name": "b", "button": { "method": "GoWith", "target": "s" } } ])",
       "/objects/1/button/method", "GoWith"},
      {"button on an object without behaviours", R"([ { "name": "b", "button": { "method": "Go" } } ])",
       "/objects/0/button/method", "Go"},
      {"animator event method missing",
       R"([ { "name": "a", "behaviours": [ "Loaded" ],
              "animator": { "states": { "idle": { "length": 1, "events": [ { "time": 0.5, "method": "Jump" } ] } } } } ])",
       "/objects/0/animator/states/idle/events/0/method", "Jump"},
      {"animator track on a missing child",
       R"([ { "name": "a", "animator": { "states": { "idle": { "tracks": [ { "path": "arm", "property": "alpha", "keys": [[0, 1]] } ] } } } } ])",
       "/objects/0/animator/states/idle/tracks/0/path", "arm"},
      {"animator track of an unknown property",
       R"([ { "name": "a", "animator": { "states": { "idle": { "tracks": [ { "property": "colour", "keys": [[0, 1]] } ] } } } } ])",
       "/objects/0/animator/states/idle/tracks/0/property", "colour"},
      {"animator default not a state", R"([ { "name": "a", "animator": { "states": { "idle": {} }, "default": "run" } } ])",
       "/objects/0/animator/default", "run"},
      {"unknown particle preset", R"([ { "name": "a", "particles": { "preset": "rain" } } ])",
       "/objects/0/particles/preset", "rain"},
      {"colour hex too short", R"([ { "name": "a", "sprite": { "color": "#fff" } } ])", "/objects/0/sprite/color", "#"},
      {"colour hex not hex", R"([ { "name": "a", "sprite": { "color": "#gg0000" } } ])", "/objects/0/sprite/color",
       "colour"},
      {"colour hex half hex", R"([ { "name": "a", "sprite": { "color": "#12345z" } } ])", "/objects/0/sprite/color",
       "colour"},
      {"colour hex with signs", R"([ { "name": "a", "sprite": { "color": "#-1+1-1" } } ])", "/objects/0/sprite/color",
       "colour"},
      {"colour hex with spaces", R"([ { "name": "a", "text": { "color": "# f f f" } } ])", "/objects/0/text/color",
       "colour"},
      {"colour with two numbers", R"([ { "name": "a", "sprite": { "color": [1, 0] } } ])", "/objects/0/sprite/color",
       "expected"},
      {"colour component given text", R"([ { "name": "a", "sprite": { "color": [1, 0, "x"] } } ])",
       "/objects/0/sprite/color/2", "number"},
      {"persistent child", R"([ { "name": "a", "children": [ { "name": "b", "persistent": true } ] } ])",
       "/objects/0/children/0/persistent", "root"},
      {"camera of no size", R"([ { "name": "a", "camera": { "size": 0 } } ])", "/objects/0/camera/size", "size"},
      // Hostile values: each would load as something else than was written.
      {"position past the float range", R"([ { "name": "a", "position": [1e300, 0] } ])", "/objects/0/position/0",
       "finite"},
      {"sorting order past the int range", R"([ { "name": "a", "sprite": { "order": 99999999999 } } ])",
       "/objects/0/sprite/order", "integer from"},
      {"particle count that would wrap to 4", R"([ { "name": "a", "particles": { "count": 4294967300 } } ])",
       "/objects/0/particles/count", "integer from"},
      {"int field past the int range",
       R"([ { "name": "a", "behaviours": [ { "kind": "Loaded", "fields": { "count": 18446744073709551615 } } ] } ])",
       "/objects/0/behaviours/0/fields/count", "integer from"},
      {"picture given a path", R"([ { "name": "a", "sprite": { "picture": "../../etc/secret" } } ])",
       "/objects/0/sprite/picture", "not a path"},
      {"collection entry given a path", R"([ { "name": "a", "sprite": { "collection": ["ok", "/tmp/x"] } } ])",
       "/objects/0/sprite/collection/1", "not a path"},
      {"particle picture given a path", R"([ { "name": "a", "particles": { "picture": "..\\x" } } ])",
       "/objects/0/particles/picture", "not a path"},
      {"sound clip given a path", R"([ { "name": "a", "audio": { "clip": "../music" } } ])", "/objects/0/audio/clip",
       "not a path"},
  };
  for (const Row& r : rows) {
    // A new world for each row, so the count at the end of the loop can be blamed on this row
    // alone.
    World w;
    const std::string doc = std::string(R"({ "objects": )") + r.objects + "}";
    try {
      LoadScene(w, nlohmann::json::parse(doc), "scenes/broken.json");
      // Reached only when LoadScene returned. ADD_FAILURE, unlike FAIL, lets the loop go on to the
      // remaining rows.
      ADD_FAILURE() << r.what << ": loaded without an error";
    } catch (const SceneError& e) {
      const std::string msg = e.what();
      // rfind with start 0 can match only at the front, so this is a starts-with check. The
      // closing colon matters: without it an error at /objects/0/position/0 would also pass for
      // one at /objects/0/position.
      EXPECT_EQ(msg.rfind(std::string("scenes/broken.json: ") + r.path + ": ", 0), 0u) << r.what << ": " << msg;
      EXPECT_NE(msg.find(r.says), std::string::npos) << r.what << ": " << msg;
    }
    // Nothing of a file that did not load stays behind.
    EXPECT_EQ(w.Count(), 0u) << r.what;
  }
}

// Faults in the outermost object, where there is no entry to point into: the path is a plain /
// when the document as a whole is wrong or lacks its objects, and /key when one of its keys is.
TEST(SceneLoader, TopLevelFaults) {
  struct Row {
    const char* doc;
    const char* starts;
  };
  const Row rows[] = {
      {R"([1, 2])", "x.json: /: expected an object"},
      {R"({ "object": [] })", "x.json: /object: unknown key"},
      {R"({ "note": "empty" })", "x.json: /: scene without \"objects\""},
      {R"({ "objects": {} })", "x.json: /objects: expected an array"},
  };
  for (const Row& r : rows) {
    World w;
    try {
      LoadScene(w, nlohmann::json::parse(r.doc), "x.json");
      ADD_FAILURE() << r.doc << ": loaded";
    } catch (const SceneError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(r.starts, 0), 0u) << e.what();
    }
  }
}

// A tree nested past any real scene is refused before it runs the reader off
// its stack.
TEST(SceneLoader, DeepNestingIsAnErrorNotACrash) {
  // The general parser is used on purpose. The host's own ParseJson refuses nesting past 256, so
  // with it the text would never reach the loader's own depth check, which is what this test is
  // after.
  const int depth = 100000;
  std::string doc = R"({ "objects": [)";
  // Each round opens an object and its children array, two JSON levels per scene object. The next
  // loop closes them in the same number, and the innermost children array stays empty.
  for (int i = 0; i < depth; ++i) doc += R"({ "name": "a", "children": [)";
  for (int i = 0; i < depth; ++i) doc += "] }";
  doc += "] }";
  World w;
  try {
    LoadScene(w, nlohmann::json::parse(doc), "deep.json");
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    // The path in the message grows by /children/0 for each level, so printed failures are cut to
    // 200 characters.
    const std::string msg = e.what();
    EXPECT_EQ(msg.rfind("deep.json: /objects/0/children/0/children/", 0), 0u) << msg.substr(0, 200);
    EXPECT_NE(msg.find("nested deeper"), std::string::npos) << msg.substr(0, 200);
  }
  // The objects made on the way down, before the limit was met, have to be gone again.
  EXPECT_EQ(w.Count(), 0u);
}

// Takes its set-up from HostTest and adds nothing, so these tests can use Make and host and are
// reported under a name of their own.
class SceneFiles : public HostTest {};

// Whatever is wrong with the file itself, the error is a SceneError naming it,
// from the loader and from the host's own load alike.
TEST_F(SceneFiles, UnreadableFilesNameTheFile) {
  struct Row {
    const char* what;
    const char* text;  // null: a folder where the file should be
    const char* says;
  };
  // 1e400 follows the JSON grammar but is larger than a double can hold, so the parser turns it
  // down before the loader sees a position. A folder can be opened like a file on Linux, and the
  // trouble shows only when it is read.
  const Row rows[] = {
      {"number too large for JSON", R"({ "objects": [ { "name": "a", "position": [1e400, 0] } ] })", "not valid JSON"},
      {"a folder", nullptr, "cannot read the scene file"},
  };
  for (const Row& r : rows) {
    const auto path = hosttest::ScratchDir() / "odd.json";
    // The rows share one path. A file left by the row before would stand in the way of the folder
    // the next one needs.
    std::filesystem::remove_all(path);
    if (r.text)
      hosttest::WriteFile(path, r.text);
    else
      std::filesystem::create_directories(path);
    World w;
    // First the loader is called directly. The block after it takes the same file through a host,
    // and both must give the same start of the message.
    try {
      LoadSceneFile(w, path.string());
      ADD_FAILURE() << r.what << ": loaded";
    } catch (const SceneError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path.string() + ": " + r.says, 0), 0u) << r.what << ": " << e.what();
    } catch (const std::exception& e) {
      // Anything that is not a SceneError, such as the JSON library's own exception getting
      // through, is reported with its row instead of ending the test.
      ADD_FAILURE() << r.what << ": not a SceneError: " << e.what();
    }
    HostConfig cfg;
    // The path is the one entry in the build table, so scene 0 is the broken file.
    cfg.buildTable = {path.string()};
    Host h(cfg);
    try {
      h.LoadNow(0);
      ADD_FAILURE() << r.what << ": the host loaded it";
    } catch (const SceneError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path.string() + ": " + r.says, 0), 0u) << r.what << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << r.what << ": the host threw something else than a SceneError: " << e.what();
    }
  }
}

TEST_F(SceneFiles, FileThatDoesNotParseNamesTheFile) {
  // Columns count from 1: the stray comma is at 29, a space at 30 and the brace at 31. The comma
  // itself is fine to the reader, which stops at the brace because another key has to follow.
  const std::string path = hosttest::WriteFile(hosttest::ScratchDir() / "bad.json", "{ \"objects\": [ { \"name\": \"a\", } ] }");
  World w;
  try {
    LoadSceneFile(w, path);
    FAIL() << "parsed";
  } catch (const SceneError& e) {
    // The place in the file: the '}' after the stray comma.
    EXPECT_EQ(std::string(e.what()).rfind(path + ": not valid JSON: line 1, column 31: ", 0), 0u) << e.what();
  }
  // This name was never written, and a file that is not there must give the same kind of error as
  // one that does not parse.
  EXPECT_THROW(LoadSceneFile(w, path + ".missing"), SceneError);
}

// LoadStage only asks for the scene. The load happens inside the next Frame, which is why Frame
// stands in the try block and LoadStage before it. Scene 0 is sound, so the host is already
// running when scene 1 fails on its colour.
TEST_F(SceneFiles, LoadStageOfABrokenSceneStopsTheFrameWithItsError) {
  Make({R"({ "objects": [ { "name": "a" } ]})", R"({ "objects": [ { "name": "b", "sprite": { "color": "red" } } ]})"});
  host->LoadNow(0);
  LoadStage(1);
  try {
    host->Frame(hosttest::kStepDt);
    FAIL() << "the broken scene loaded";
  } catch (const SceneError& e) {
    const std::string msg = e.what();
    // Searched for anywhere in the message, since the folder the scene was written to comes before
    // the file name.
    EXPECT_NE(msg.find("scene1.json: /objects/0/sprite/color: "), std::string::npos) << msg;
  }
  // No half of the broken scene is left.
  EXPECT_EQ(host->world().Find("b"), nullptr);
}

// The table has one scene, so 0 is the only valid number; 1 is just past the end and -1 lies below
// the start. The error comes from the LoadStage call itself, with no Frame needed, and is a
// HostError because no scene file is at fault.
TEST_F(SceneFiles, LoadStageOutsideTheBuildTableIsADiagnostic) {
  Make({R"({ "objects": [ { "name": "a" } ]})"});
  host->LoadNow(0);
  EXPECT_THROW(LoadStage(1), HostError);
  EXPECT_THROW(LoadStage(-1), HostError);
}

// The table of scenes is checked before a scene is loaded from it: a.json is never written here,
// yet the errors must be about the table.
TEST_F(SceneFiles, BuildTableFaults) {
  namespace fs = std::filesystem;
  struct Row {
    const char* text;
    const char* says;
  };
  // An entry must be text naming a file in the folder: "../a.json" climbs out of it, while "" and
  // "." name no file at all. A missing list is reported at /scenes, where it should have been. The
  // last row has a good list, but the number in note is too large for a double and spoils the
  // whole document.
  const Row rows[] = {
      {"{ \"scenes\": [ \"a.json\", 3 ] }", "/scenes/1"},
      {"{ \"scene\": [] }", "/scenes"},
      {"{ \"scenes\": [ \"../a.json\" ] }", "/scenes/0"},
      {"{ \"scenes\": [ ", "not valid JSON"},
      {"{ \"scenes\": [ \"\" ] }", "/scenes/0"},
      {"{ \"scenes\": [ \".\" ] }", "/scenes/0"},
      {"{ \"scenes\": [ \"a.json\" ], \"note\": 1e400 }", "not valid JSON"},
  };
  for (const Row& r : rows) {
    const fs::path dir = hosttest::ScratchDir() / "table";
    hosttest::WriteFile(dir / "build.json", r.text);
    try {
      // Takes the folder, not the file, and looks for build.json in it; the message must still
      // name the file in full.
      LoadBuildTable(dir.string());
      ADD_FAILURE() << r.text;
    } catch (const SceneError& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind((dir / "build.json").string() + ": ", 0), 0u) << msg;
      EXPECT_NE(msg.find(r.says), std::string::npos) << msg;
    }
  }
}

}  // namespace
