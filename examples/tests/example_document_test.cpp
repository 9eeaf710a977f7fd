// Tests of the sample document model: the loader's error reports, the round trip through the saver,
// the modified state and the property sets reached through the document descriptor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZAXCleanerUtilities.h"
#include "ZAXSampleDocumentIO.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A loaded document's content, rendered as the saver writes it; "error: ..." when it did not load.
std::string Render(const std::string& text) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument("t.ZAXPART", text, error);
  if (document == nullptr) return "error: " + error;
  std::string out = ZAXSampleFormatDocument(*document);
  document->Release();
  return out;
}

}  // namespace

// Catches a loader that accepts broken files or reports them without the file name and line.
TEST(ExampleDocumentLoader, MalformedFilesNameFileAndLine) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "error: t.ZAXPART:1: empty file: 'ZAXSAMPLE 1' expected"},
      {"ZAXSAMPLE 2\n", "error: t.ZAXPART:1: unsupported format version '2'"},
      {"# c\nobject A Pad\nend\n", "error: t.ZAXPART:2: 'ZAXSAMPLE 1' expected as the first line"},
      {"ZAXSAMPLE 1\nobject A Pad\n  property x = 1\n",
       "error: t.ZAXPART:3: end of file inside the block opened on line 2"},
      {"ZAXSAMPLE 1\nobject A Pad\nobject B Pad\nend\n",
       "error: t.ZAXPART:3: 'end' expected before 'object' (block opened on line 2)"},
      {"ZAXSAMPLE 1\nobject \"A Pad\nend\n", "error: t.ZAXPART:2: unterminated quoted text"},
      {"ZAXSAMPLE 1\npropertyset S\n  short n = 40000\nend\n",
       "error: t.ZAXPART:3: '40000' is not a 16-bit integer"},
      {"ZAXSAMPLE 1\npropertyset S\nend\npropertyset S\nend\n",
       "error: t.ZAXPART:4: property set 'S' given twice"},
      {"ZAXSAMPLE 1\nobject A Pad\n  property x = 1\n  property x = 2\nend\n",
       "error: t.ZAXPART:4: property 'x' given twice"},
      {"ZAXSAMPLE 1\nobject A Pad\n  link to Sketch\nend\n",
       "error: t.ZAXPART:3: 'property KEY = VALUE', 'link ROLE -> NAME' or 'end' expected"},
      {"ZAXSAMPLE 1\nobject A; Pad\nend\n", "error: t.ZAXPART:2: unexpected character ';'"},
      {std::string("ZAXSAMPLE 1\n\0\n", 14), "error: t.ZAXPART:2: not a text file (NUL byte)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Render(c.text), c.error);
  }
}

// Catches a saver that loses or garbles quoted names, escapes, property kinds or order.
TEST(ExampleDocumentLoader, SaverWritesWhatTheLoaderReads) {
  const std::string text =
      "ZAXSAMPLE 1\n"
      "propertyset ZAXSummaryInformation\n"
      "  string Title = \"A \\\"quoted\\\" title\"\n"
      "  short LastRUXLevel = -3\n"
      "end\n"
      "object \"<b>odd name</b>\" Pad\n"
      "  property length = -20\n"
      "  property note = \"two\\nlines\\tand\\\\\"\n"
      "  link profile -> \"\"\n"
      "end\n"
      "object end Pad\n"
      "end\n";
  const std::string rendered = Render(text);
  EXPECT_EQ(rendered,
            "ZAXSAMPLE 1\n"
            "propertyset ZAXSummaryInformation\n"
            "  string Title = \"A \\\"quoted\\\" title\"\n"
            "  short LastRUXLevel = -3\n"
            "end\n"
            "object \"<b>odd name</b>\" Pad\n"
            "  property length = -20\n"
            "  property note = \"two\\nlines\\tand\\\\\"\n"
            "  link profile -> \"\"\n"
            "end\n"
            "object \"end\" Pad\n"
            "end\n");
  EXPECT_EQ(Render(rendered), rendered);
}

// Catches a document that does not report changes as modified, or a loader that leaves it modified.
TEST(ExampleDocumentModel, ModifiedStateFollowsChangesLoadAndSave) {
  std::string error;
  ZAXSampleDocument* document =
      ZAXSampleParseDocument("t.ZAXPART", "ZAXSAMPLE 1\nobject A Pad\n  link p -> B\nend\n", error);
  ASSERT_NE(document, nullptr) << error;
  EXPECT_EQ(document->IsDirty(), 0);
  ZAXSampleObject* a = document->FindObject("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->RemoveLinksTo("nothing"), 0);
  EXPECT_EQ(document->IsDirty(), 0);
  EXPECT_EQ(a->RemoveLinksTo("B"), 1);
  EXPECT_EQ(document->IsDirty(), 1);

  const std::string path = ::testing::TempDir() + "/ExampleModified.ZAXPART";
  ASSERT_TRUE(ZAXSampleSaveDocument(*document, path, error)) << error;
  EXPECT_EQ(document->IsDirty(), 0);
  EXPECT_EQ(ReadAll(path), "ZAXSAMPLE 1\nobject A Pad\nend\n");
  std::remove(path.c_str());
  document->Release();
}

// Catches a stamp that goes to a store the saver does not write, or a set created twice.
TEST(ExampleDocumentModel, MarkAfterRUXStampIsSaved) {
  std::string error;
  for (const char* text :
       {"ZAXSAMPLE 1\n", "ZAXSAMPLE 1\npropertyset ZAXSummaryInformation\n  string Title = T\nend\n"}) {
    SCOPED_TRACE(text);
    ZAXSampleDocument* document = ZAXSampleParseDocument("t.ZAXPART", text, error);
    ASSERT_NE(document, nullptr) << error;
    EXPECT_EQ(MarkAfterRUX(document), S_OK);
    const std::string saved = ZAXSampleFormatDocument(*document);
    EXPECT_NE(saved.find("propertyset ZAXSummaryInformation\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  short LastRUXLevel = "), std::string::npos) << saved;
    EXPECT_EQ(saved.find("propertyset ZAXSummaryInformation\n"),
              saved.rfind("propertyset ZAXSummaryInformation\n"));
    document->Release();
  }
}

// Catches a loader that crashes or succeeds on a file it cannot read.
TEST(ExampleDocumentLoader, UnreadableFilesGiveAReason) {
  std::string error;
  EXPECT_EQ(ZAXSampleLoadDocument("/nonexistent/x.ZAXPART", error), nullptr);
  EXPECT_EQ(error, "/nonexistent/x.ZAXPART: No such file or directory");
  EXPECT_EQ(ZAXSampleLoadDocument(::testing::TempDir(), error), nullptr);
  EXPECT_NE(error.find(::testing::TempDir()), std::string::npos);
}

// Catches a save that rewrites what no cleaner touched: comments, blank lines, the order and the
// layout of unchanged blocks must come back byte for byte; only changed blocks take the canonical form.
TEST(ExampleDocumentLoader, RenderKeepsTheLayoutOfUntouchedBlocks) {
  const std::string text =
      "# head\n\nZAXSAMPLE 1\n# sets\npropertyset S\n    string  Title =   \"T\"\nend\n\n"
      "# first\nobject   A   Pad\n\tproperty length = 1\nend\n# second\nobject B Pad\n  property length = "
      "-2\nend\n"
      "# tail\n";
  struct Case {
    const char* name;
    void (*change)(ZAXSampleDocument&);
    std::string expected;
  };
  const Case cases[] = {
      {"nothing changed", [](ZAXSampleDocument&) {}, text},
      {"second object changed", [](ZAXSampleDocument& d) { d.Objects()[1]->SetProperty("length", "2"); },
       "# head\n\nZAXSAMPLE 1\n# sets\npropertyset S\n    string  Title =   \"T\"\nend\n\n"
       "# first\nobject   A   Pad\n\tproperty length = 1\nend\n# second\nobject B Pad\n  property length = "
       "2\nend\n"
       "# tail\n"},
      {"set changed, new set, new object",
       [](ZAXSampleDocument& d) {
         ZAXSamplePropertyValue v;
         v.number = 3;
         d.GetStore()->Find("S")->Set("N", v);
         d.GetStore()->FindOrCreate("New")->Set("M", v);
         d.AddObject("C", "Sketch");
       },
       "# head\n\nZAXSAMPLE 1\n# sets\npropertyset S\n  string Title = T\n  short N = 3\nend\n"
       "propertyset New\n  short M = 3\nend\n\n"
       "# first\nobject   A   Pad\n\tproperty length = 1\nend\n# second\nobject B Pad\n  property length = "
       "-2\nend\n"
       "object C Sketch\nend\n# tail\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ZAXSampleDocument* document = ZAXSampleParseDocument("t.ZAXPART", text, error);
    ASSERT_NE(document, nullptr) << error;
    c.change(*document);
    const std::string saved = ZAXSampleRenderDocument(*document, text);
    EXPECT_EQ(saved, c.expected);
    EXPECT_EQ(Render(saved), ZAXSampleFormatDocument(*document));  // what is saved reads back the same
    document->Release();
  }
}

// Catches a save that takes the kept layout of the loaded text for another text of the same size
// (its comparison skipping a range, or a chunk of it): an unchanged object whose block differs in the
// given text must be written from the object, and a changed object whose block moved must replace
// the block where it is, wherever the difference lies (first blocks, past the first chunks, last ones).
TEST(ExampleDocumentLoader, RenderOfAnotherTextOfTheSameSizeFollowsThatText) {
  std::string text = "ZAXSAMPLE 1\n";
  constexpr int kObjects = 400;  // about 16 KB: the comparison goes in several chunks
  for (int i = 0; i < kObjects; ++i)
    text += "# c\nobject O" + std::to_string(1000 + i) + " Pad\n  property length = 1\nend\n";
  const auto blockOf = [&text](int i) { return text.find("object O" + std::to_string(1000 + i)); };
  const auto valueOf = [](const std::string& in, std::size_t block) { return in.find("= 1", block) + 2; };
  struct Case {
    std::string name;
    std::string other;     // the text given to the save, as long as `text`
    int changed;           // the object whose length becomes 5 before the save, or -1
    std::string expected;  // what the save writes
  };
  std::vector<Case> cases;
  cases.push_back({"the loaded text", text, -1, text});
  for (const int i : {0, kObjects / 2, kObjects - 1}) {
    std::string other = text;
    other[valueOf(other, blockOf(i))] = '7';  // the object still holds 1: written as it is
    cases.push_back({"a value changed in block " + std::to_string(i), other, -1, text});
  }
  for (const auto& [first, changed, last] : {std::array<int, 3>{0, 1, 2}, {150, 200, 300}, {397, 398, 399}}) {
    std::string moved = text;
    moved.insert(blockOf(first) - 2, "c");  // "# cc": the blocks from `first` on start a byte later
    moved.erase(blockOf(last) + 1 - 2, 1);  // "# ": and from `last` on where they were
    std::string expected = moved;
    expected[valueOf(expected, blockOf(changed) + 1)] = '5';
    cases.push_back({"blocks moved around block " + std::to_string(changed), moved, changed, expected});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.other.size(), text.size());
    std::string error;
    ZAXSampleDocument* document = ZAXSampleParseDocument("t.ZAXPART", text, error);
    ASSERT_NE(document, nullptr) << error;
    if (c.changed >= 0) document->Objects()[static_cast<std::size_t>(c.changed)]->SetProperty("length", "5");
    const std::string saved = ZAXSampleRenderDocument(*document, c.other);
    const auto differ = std::mismatch(saved.begin(), saved.end(), c.expected.begin(), c.expected.end());
    EXPECT_TRUE(saved == c.expected) << "the save differs from byte " << (differ.first - saved.begin())
                                     << ": '"
                                     << saved.substr(static_cast<std::size_t>(differ.first - saved.begin()),
                                                     40)
                                     << "'";
    document->Release();
  }
}

// Catches a name index that misses renames, links or document order (the rules rely on it to stay
// linear), and a setter that marks an unchanged document modified.
TEST(ExampleDocumentModel, NameAndLinkIndexFollowTheChanges) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument(
      "t.ZAXPART",
      "ZAXSAMPLE 1\nobject A Pad\n  property length = 1\nend\nobject B Pad\n  link to -> A\nend\n"
      "object A Pad\n  link to -> A\n  link again -> A\nend\n",
      error);
  ASSERT_NE(document, nullptr) << error;
  ZAXSampleObject* first = document->Objects()[0];
  ZAXSampleObject* second = document->Objects()[1];
  ZAXSampleObject* third = document->Objects()[2];
  auto state = [&]() {
    std::string out;
    for (const char* name : {"A", "B", "C"}) {
      ZAXSampleObject* found = document->FindObject(name);
      out += std::string(name) + "=" + std::to_string(document->CountNamed(name)) + ":" +
             (found == first    ? "1"
              : found == second ? "2"
              : found == third  ? "3"
                                : "-") +
             " <-";
      for (ZAXSampleObject* o : document->ObjectsLinkingTo(name))
        out += o == second ? " 2" : o == third ? " 3" : " ?";
      out += "; ";
    }
    return out;
  };
  EXPECT_EQ(state(), "A=2:1 <- 2 3; B=1:2 <-; C=0:- <-; ");
  first->SetProperty("length", "1");
  EXPECT_EQ(document->IsDirty(), 0) << "an unchanged value marked the document modified";
  first->SetName("C");
  EXPECT_EQ(state(), "A=1:3 <- 2 3; B=1:2 <-; C=1:1 <-; ");
  third->SetName("B");  // a later object takes an earlier name: the first in document order stays first
  EXPECT_EQ(state(), "A=0:- <- 2 3; B=2:2 <-; C=1:1 <-; ");
  second->SetName("A");
  EXPECT_EQ(state(), "A=1:2 <- 2 3; B=1:3 <-; C=1:1 <-; ");
  EXPECT_EQ(third->RemoveLinksTo("A"), 2);
  second->AddLink("self", "A");
  EXPECT_EQ(document->ObjectsLinkingTo("A"), std::vector<ZAXSampleObject*>{second});  // two links, once
  EXPECT_EQ(document->FreeName("A"), "A.2");
  document->AddObject("A.2", "Pad");
  EXPECT_EQ(document->FreeName("A"), "A.3");
  EXPECT_EQ(document->IsDirty(), 1);
  document->Release();
}

// Catches an index whose erasure loses or misplaces keys sharing a probe run (a rename empties a
// key's slot while other keys of the run stay), and links whose kept target nodes go stale as links
// are removed: after many renames and link changes on a document whose table grew past its first
// size, every lookup must agree with a walk over the objects.
TEST(ExampleDocumentModel, IndexAgreesWithAWalkAfterManyRenames) {
  ZAXSampleDocument* document = new ZAXSampleDocument("t.ZAXPART");
  auto nameOf = [](unsigned n) { return "N" + std::to_string(n % 700); };
  for (unsigned i = 0; i < 1500; ++i) document->AddObject(nameOf(i * 7), "Pad");
  ASSERT_EQ(document->FindObject("N0"), document->Objects()[0]);  // builds the index
  unsigned seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int step = 0; step < 6000; ++step) {
    ZAXSampleObject* object = document->Objects()[next() % document->Objects().size()];
    const unsigned what = next() % 4;
    if (what == 0) object->AddLink("to", nameOf(next()));
    if (what == 1) object->RemoveLinksTo(nameOf(next()));
    if (what >= 2) object->SetName(nameOf(next()));
  }
  // Removals that hit: a link the object has, often not its last.
  for (int step = 0; step < 3000; ++step) {
    ZAXSampleObject* object = document->Objects()[next() % document->Objects().size()];
    object->AddLink("to", nameOf(next()));
    object->AddLink("to", nameOf(next()));
    object->RemoveLinksTo(object->Links()[next() % object->Links().size()].second);
  }
  for (unsigned n = 0; n < 720; ++n) {
    const std::string name = nameOf(n) + (n >= 700 ? "x" : "");
    SCOPED_TRACE(name);
    ZAXSampleObject* first = nullptr;
    int count = 0;
    std::vector<ZAXSampleObject*> linkers;
    for (ZAXSampleObject* object : document->Objects()) {
      if (object->GetName() == name && count++ == 0) first = object;
      for (const auto& link : object->Links()) {
        if (link.second == name && (linkers.empty() || linkers.back() != object)) linkers.push_back(object);
      }
    }
    ASSERT_EQ(document->FindObject(name), first);
    ASSERT_EQ(document->CountNamed(name), count);
    ASSERT_EQ(document->ObjectsLinkingTo(name), linkers);
  }
  // Each link's own index node (kept through the link changes) names the target a lookup finds.
  for (ZAXSampleObject* object : document->Objects()) {
    for (std::size_t link = 0; link < object->Links().size(); ++link) {
      ASSERT_EQ(document->LinkTarget(*object, link), document->FindObject(object->Links()[link].second))
          << object->GetName().view() << " -> " << object->Links()[link].second.view();
    }
  }
  document->Release();
}

// Catches an index entry trusted on its hash alone: two names whose hashes share their low 32 bits
// (what an entry keeps) must stay two keys, a missing name of such a hash must be absent, and the
// empty, long and prefix names must keep their nodes through the table's growth.
TEST(ExampleDocumentModel, IndexTellsNamesApartWhoseHashesShareTheirLowBits) {
  // Two names whose hashes agree in their low 32 bits, found by a birthday search (about 77,000
  // names for an even chance; deterministic, as the hash is).
  std::unordered_map<std::uint32_t, std::string> seen;
  std::array<std::string, 2> twins;
  for (unsigned i = 0; twins[0].empty() && i < 4'000'000; ++i) {
    std::string name = "C" + std::to_string(i);
    const auto low = static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
    if (auto [at, fresh] = seen.emplace(low, name); !fresh) twins = {at->second, name};
  }
  ASSERT_FALSE(twins[0].empty()) << "no two names of equal low hash bits found";
  seen.clear();
  ZAXSampleDocument* document = new ZAXSampleDocument("t.ZAXPART");
  ZAXSampleObject* first = document->AddObject("first", "Pad");
  ASSERT_EQ(document->FindObject("first"), first);  // builds the index with its smallest table
  EXPECT_EQ(document->FindObject(twins[0]), nullptr);
  ZAXSampleObject* a = document->AddObject(twins[0], "Pad");
  EXPECT_EQ(document->FindObject(twins[1]), nullptr);  // its twin's entry is not its own
  EXPECT_EQ(document->CountNamed(twins[1]), 0);
  first->AddLink("to", twins[1]);  // a link to the missing twin is a key of its own
  EXPECT_EQ(document->LinkTarget(*first, 0), nullptr);
  ZAXSampleObject* b = document->AddObject(twins[1], "Pad");
  const std::string longName(300, 'L');
  const std::vector<std::string> others = {"",      "P",      "Pad",    "Pad.",
                                           "Pad.1", "Pad.10", longName, longName + "x"};
  std::vector<ZAXSampleObject*> made;
  made.reserve(others.size());
  for (const std::string& name : others) made.push_back(document->AddObject(name, "Pad"));
  // Enough names to regrow the table several times: every entry moves.
  for (int i = 0; i < 5000; ++i) document->AddObject("G" + std::to_string(i), "Pad");
  EXPECT_EQ(document->FindObject(twins[0]), a);
  EXPECT_EQ(document->FindObject(twins[1]), b);
  EXPECT_EQ(document->LinkTarget(*first, 0), b);
  EXPECT_EQ(document->ObjectsLinkingTo(twins[1]), std::vector<ZAXSampleObject*>{first});
  EXPECT_TRUE(document->ObjectsLinkingTo(twins[0]).empty());
  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE("name of " + std::to_string(others[i].size()) + " characters");
    EXPECT_EQ(document->FindObject(others[i]), made[i]);
    EXPECT_EQ(document->CountNamed(others[i]), 1);
  }
  EXPECT_EQ(document->FindObject(std::string(299, 'L')), nullptr);
  EXPECT_EQ(document->FindObject("G5000"), nullptr);
  // A rename moves an object between the twins' keys; the other twin keeps its own.
  a->SetName(twins[1]);
  EXPECT_EQ(document->FindObject(twins[0]), nullptr);
  EXPECT_EQ(document->FindObject(twins[1]), a);  // earlier in the document than b
  EXPECT_EQ(document->CountNamed(twins[1]), 2);
  EXPECT_EQ(document->FreeName(twins[0]), twins[0]);
  document->Release();
}

// Catches a prefetch hint that reads past an object's lists, e.g. link nodes beyond its last link (the
// sanitize build sees the read on an object made with new, whose lists are on the heap), at every
// link count around the hinted four, for each part and for a walk's hint at and past the last object,
// and a rename hint that writes past its buffer for a long name.
TEST(ExampleDocumentModel, PrefetchHintsReadOnlyTheObjectsOwnLists) {
  std::string error;
  ZAXSampleDocument* document =
      ZAXSampleParseDocument("t.ZAXPART", "ZAXSAMPLE 1\nobject A Pad\nend\nobject B Pad\nend\n", error);
  ASSERT_NE(document, nullptr) << error;
  auto* outside = new ZAXSampleObject(document, "Outside", "Pad");  // its lists on the heap
  for (int links = 0; links <= 6; ++links) {
    SCOPED_TRACE(std::to_string(links) + " links, index " + (links < 3 ? "not built" : "built"));
    if (links == 3) {
      ASSERT_NE(document->FindObject("A"), nullptr);  // the index, with the link nodes
    }
    if (links > 0) outside->AddLink("to", "T" + std::to_string(links));
    if (links > 0) document->Objects()[0]->AddLink("to", "B");
    for (unsigned parts = 0; parts <= ZAXSampleObject::kPrefetchAll; ++parts) {
      outside->PrefetchLists(parts);
      for (std::size_t at = 0; at < 12; ++at) document->PrefetchAhead(at, parts, parts % 2 == 0);
    }
    ASSERT_EQ(outside->Links().size(), static_cast<std::size_t>(links));
  }
  EXPECT_EQ(document->LinkTarget(*document->Objects()[0], 5), document->Objects()[1]);
  // The rename hint builds the first candidate name in a buffer of its own: names around its size,
  // held twice (so that FreeNameFor looks a candidate up), hinted before and after the index exists,
  // and an object of another document.
  ZAXSampleDocument* other = new ZAXSampleDocument("u.ZAXPART");
  ZAXSampleObject* stranger = other->AddObject("Pad.1", "Pad");
  for (std::size_t size : {0, 1, 61, 62, 63, 64, 200}) {
    SCOPED_TRACE("name of " + std::to_string(size) + " characters");
    ZAXSampleDocument* named = new ZAXSampleDocument("n.ZAXPART");
    const std::string name(size, 'n');
    named->AddObject(name, "Pad");
    ZAXSampleObject* twin = named->AddObject(name, "Pad");
    named->PrefetchFreeNameFor(*twin);  // before the index: nothing
    named->PrefetchFreeNameFor(*stranger);
    ASSERT_EQ(named->CountNamed(name), 2);  // builds the index
    named->PrefetchFreeNameFor(*twin);
    named->PrefetchFreeNameFor(*stranger);
    EXPECT_EQ(named->FreeNameFor(*twin), name + ".2");
    named->Release();
  }
  other->Release();
  outside->Release();
  document->Release();
}

// Catches an object storage freed with the document while other components still hold objects of
// it (the objects live in the document's arena): the held objects keep their names, properties and
// links, know their document is gone, and a detached object made with new is released on its own.
TEST(ExampleDocumentModel, ObjectsHeldElsewhereOutliveTheirDocument) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument(
      "t.ZAXPART",
      "ZAXSAMPLE 1\nobject \"a long name that is not short\" Pad\n  property length = 12345678901234567\n"
      "  link to -> \"another long target name\"\nend\nobject B Pad\nend\n",
      error);
  ASSERT_NE(document, nullptr) << error;
  ZAXSampleObject* held = document->Objects()[0];
  ZAXSampleObject* second = document->Objects()[1];
  held->AddRef();
  second->AddRef();
  document->Release();
  EXPECT_EQ(held->GetDocument(), nullptr);
  EXPECT_EQ(held->GetName(), "a long name that is not short");
  ASSERT_NE(held->FindProperty("length"), nullptr);
  EXPECT_EQ(*held->FindProperty("length"), "12345678901234567");
  held->SetProperty("extra", "a value long enough to leave the string");
  held->AddLink("more", "yet another long target name");
  ASSERT_EQ(held->Links().size(), 2u);
  EXPECT_EQ(held->Links()[1].second, "yet another long target name");
  second->Release();  // the arena stays: `held` still lives in it
  EXPECT_EQ(held->GetName(), "a long name that is not short");
  held->Release();  // the last holder: the arena goes
  ZAXSampleObject* detached = new ZAXSampleObject(nullptr, "Loose", "Pad");
  detached->SetProperty("length", "1");
  EXPECT_EQ(detached->GetDocument(), nullptr);
  detached->Release();
}

// Catches changed-since-load flags kept for the wrong object: a change must mark only its own object
// (not one at the same position, e.g. an object made with new for the document but not in its list),
// objects added after the load count as changed, and a held object keeps its flag once the document
// goes.
TEST(ExampleDocumentModel, ChangedSinceLoadFollowsEachObject) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument(
      "t.ZAXPART", "ZAXSAMPLE 1\nobject A Pad\nend\nobject B Pad\nend\nobject C Pad\nend\n", error);
  ASSERT_NE(document, nullptr) << error;
  ZAXSampleObject* a = document->Objects()[0];
  ZAXSampleObject* b = document->Objects()[1];
  ZAXSampleObject* c = document->Objects()[2];
  for (const ZAXSampleObject* object : document->Objects()) EXPECT_FALSE(object->ChangedSinceLoad());
  auto* outside = new ZAXSampleObject(document, "Outside", "Pad");  // not in the document's list
  outside->SetProperty("length", "1");
  EXPECT_TRUE(outside->ChangedSinceLoad());
  EXPECT_FALSE(a->ChangedSinceLoad()) << "a change outside the list marked the first object";
  b->SetProperty("length", "2");
  ZAXSampleObject* added = document->AddObject("D", "Pad");
  EXPECT_FALSE(a->ChangedSinceLoad());
  EXPECT_TRUE(b->ChangedSinceLoad());
  EXPECT_FALSE(c->ChangedSinceLoad());
  EXPECT_TRUE(added->ChangedSinceLoad());
  a->AddRef();
  b->AddRef();
  document->Release();
  EXPECT_FALSE(a->ChangedSinceLoad()) << "the flag was lost with the document";
  EXPECT_TRUE(b->ChangedSinceLoad()) << "the flag was lost with the document";
  a->SetName("A2");
  EXPECT_TRUE(a->ChangedSinceLoad());
  a->Release();
  b->Release();
  outside->Release();
}

// Catches a MarkLoaded that skips its walk over the objects while one of them is still marked changed
// (a change after the loader marked each object loaded, a second change of one object, an object added
// later), and a per-object mark that clears an object outside the document's list.
TEST(ExampleDocumentModel, MarkLoadedClearsEveryChangeMadeAfterTheLoad) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument(
      "t.ZAXPART", "ZAXSAMPLE 1\nobject A Pad\nend\nobject B Pad\nend\nobject C Pad\nend\n", error);
  ASSERT_NE(document, nullptr) << error;
  auto* outside = new ZAXSampleObject(document, "Outside", "Pad");  // not in the document's list
  document->MarkObjectLoaded(*outside);
  EXPECT_TRUE(outside->ChangedSinceLoad()) << "an object outside the list was marked loaded";
  ZAXSampleObject* b = document->Objects()[1];
  // Each case alone, so that a change the count missed is the only one before its MarkLoaded.
  const struct {
    const char* what;
    int changes;  // of b's property
    bool add;     // an object added
  } cases[] = {{"one change", 1, false}, {"two changes", 2, false}, {"an added object", 0, true}};
  int value = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < c.changes; ++i) b->SetProperty("length", std::to_string(++value));
    if (c.add) document->AddObject("D", "Pad");
    document->MarkLoaded(nullptr, nullptr);
    for (const ZAXSampleObject* object : document->Objects()) {
      EXPECT_FALSE(object->ChangedSinceLoad()) << object->GetName() << " still marked changed";
    }
  }
  EXPECT_TRUE(outside->ChangedSinceLoad());
  outside->Release();
  document->Release();
}

// Catches a FreeNameFor that answers other than FreeName of the object's name: an index node left
// stale by a rename, a search state not shared with FreeName, an object that is not the document's.
TEST(ExampleDocumentModel, FreeNameForAnswersAsFreeNameOfTheName) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument(
      "t.ZAXPART",
      "ZAXSAMPLE 1\nobject A Pad\nend\nobject A Pad\nend\nobject A.2 Pad\nend\nobject B Pad\nend\n", error);
  ASSERT_NE(document, nullptr) << error;
  ZAXSampleObject* second = document->Objects()[1];
  ZAXSampleObject* last = document->Objects()[3];
  auto* detached = new ZAXSampleObject(nullptr, "B", "Pad");
  EXPECT_EQ(document->FreeNameFor(*second), "A.3");
  EXPECT_EQ(document->FreeName("A"), "A.3") << "the two searches keep different states";
  document->AddObject("A.3", "Pad");
  EXPECT_EQ(document->FreeNameFor(*second), "A.4");
  last->SetName("A");  // its index node is now that of A
  EXPECT_EQ(document->FreeNameFor(*last), "A.4");
  EXPECT_EQ(document->FreeNameFor(*detached), "B") << "no object of the document holds B any more";
  last->SetName("B");
  EXPECT_EQ(document->FreeNameFor(*detached), "B.2");
  detached->Release();
  document->Release();
}

// Catches the link-node array of an object outside the arena (made with new for the document) read
// after it grew or was cut, or not given back: its links' targets must match a lookup after each
// change (the sanitize build also sees a leak or a stale read).
TEST(ExampleDocumentModel, LinkTargetsOfAnObjectMadeWithNewFollowItsLinks) {
  std::string error;
  ZAXSampleDocument* document =
      ZAXSampleParseDocument("t.ZAXPART", "ZAXSAMPLE 1\nobject A Pad\nend\nobject B Pad\nend\n", error);
  ASSERT_NE(document, nullptr) << error;
  ASSERT_NE(document->FindObject("A"), nullptr);  // the index exists before the links come
  auto* outside = new ZAXSampleObject(document, "Outside", "Pad");
  const char* targets[] = {"A", "B", "Gone", "A", "B", "A"};
  auto agree = [&](const char* when) {
    SCOPED_TRACE(when);
    for (std::size_t link = 0; link < outside->Links().size(); ++link) {
      EXPECT_EQ(document->LinkTarget(*outside, link), document->FindObject(outside->Links()[link].second))
          << outside->Links()[link].second;
    }
  };
  for (const char* target : targets) outside->AddLink("to", target);
  agree("after the links grew");
  EXPECT_EQ(outside->RemoveLinksTo("A"), 3);
  agree("after a removal");
  outside->AddLink("to", "A");
  agree("after a link added again");
  EXPECT_EQ(outside->Links().size(), 4u);
  outside->Release();
  document->Release();
}

// Catches an object list that, growing, moves its elements away before it makes the new one from an
// element of the same list (a link or property copied from the object's own): the copies must hold
// the texts, long ones too (not held inline), at every growth.
TEST(ExampleDocumentModel, ListsGrowWhenTheNewElementIsOneOfTheirOwn) {
  std::string error;
  ZAXSampleDocument* document = ZAXSampleParseDocument(
      "t.ZAXPART",
      "ZAXSAMPLE 1\nobject A Pad\n  property first = \"a value too long to be held inline\"\n"
      "  link \"a role too long to be held inline\" -> \"a target too long to be held inline\"\nend\n",
      error);
  ASSERT_NE(document, nullptr) << error;
  ZAXSampleObject* object = document->Objects()[0];
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const auto& links = object->Links();
    object->AddLink(links[links.size() - 1].first, links[links.size() - 1].second);
    object->SetProperty("copy" + std::to_string(i),
                        object->Properties()[object->Properties().size() - 1].second);
    ASSERT_EQ(object->Links().size(), static_cast<std::size_t>(i) + 2);
    for (const auto& [role, target] : object->Links()) {
      EXPECT_EQ(role, "a role too long to be held inline");
      EXPECT_EQ(target, "a target too long to be held inline");
    }
    for (const auto& [key, value] : object->Properties())
      EXPECT_EQ(value, "a value too long to be held inline") << key;
  }
  EXPECT_EQ(document->LinkTarget(*object, 9), nullptr);
  document->Release();
}

// Catches an object text that loses or mixes characters at the edge of its inline room (15) or when
// a value is replaced by a view of itself or of another of the object's texts, long or short, or
// when removed links move the later ones into their places.
TEST(ExampleDocumentModel, TextsKeepTheirCharactersAcrossTheInlineEdge) {
  ZAXSampleDocument* document = new ZAXSampleDocument("t.ZAXPART");
  ZAXSampleObject* object = document->AddObject("A", "Pad");
  for (std::size_t size : {0u, 1u, 14u, 15u, 16u, 17u, 40u}) {
    SCOPED_TRACE(size);
    const std::string text(size, 'x');
    const std::string other = "y" + std::string(40 - std::min<std::size_t>(size, 39), 'z');
    object->SetProperty("a", text);
    object->SetProperty("b", other);
    EXPECT_EQ(object->Properties()[0].second, text);
    object->SetProperty("a", object->FindProperty("a")->view());  // itself: no change
    EXPECT_EQ(*object->FindProperty("a"), text);
    object->SetProperty("a", object->FindProperty("b")->view());  // another of its texts
    EXPECT_EQ(*object->FindProperty("a"), other);
    object->SetProperty("b", object->FindProperty("b")->view().substr(1, size));  // a part of itself
    EXPECT_EQ(*object->FindProperty("b"), other.substr(1, size));
    object->SetName(text.empty() ? "A" : text);
    EXPECT_EQ(object->GetName(), text.empty() ? "A" : text);
    EXPECT_EQ(document->FindObject(text.empty() ? "A" : text), object);
  }
  for (const char* target : {"t1", "a target of more than fifteen", "t3", "another long target name"})
    object->AddLink(std::string("role of ") + target, target);
  EXPECT_EQ(object->RemoveLinksTo("t1"), 1);
  EXPECT_EQ(object->RemoveLinksTo("t3"), 1);
  ASSERT_EQ(object->Links().size(), 2u);
  EXPECT_EQ(object->Links()[0].first, "role of a target of more than fifteen");
  EXPECT_EQ(object->Links()[1].second, "another long target name");
  EXPECT_EQ(ZAXSampleFormatDocument(*document),
            "ZAXSAMPLE 1\nobject " + std::string(40, 'x') +
                " Pad\n  property a = yz\n  property b = z\n  link \"role of a target of more than fifteen\" "
                "-> \"a target of more than fifteen\"\n"
                "  link \"role of another long target name\" -> \"another long target name\"\nend\n");
  document->Release();
}
