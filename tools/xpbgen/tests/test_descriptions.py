"""The generator's checks of its input, and what it derives from a description."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from xpbgen import emit_values  # noqa: E402
from xpbgen.errors import DescriptionError  # noqa: E402
from xpbgen.generate import load, render  # noqa: E402

TYPES = """\
typeset Shared 0.1
enum eKind read write
struct tItem read write
  string name
  eKind kind
list TItemList tItem read write
"""

GOOD = """\
interface Demo 2.3
uses Shared
expect requests 2 responses 1 informations 1 attributes 1
request requestFirst(u32 id, Shared::TItemList items)
request requestSecond()
information informationStarted(bool)
response responseFirst(Shared::tItem item) answers requestFirst
attribute lowerCase u16
"""


class DescriptionFiles:
    """Writes descriptions into a temporary tree: {"browser/Name.xpb": text}."""

    def __init__(self, files):
        self.directory = tempfile.TemporaryDirectory()
        self.paths = []
        for relative, text in files.items():
            path = os.path.join(self.directory.name, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as handle:
                handle.write(textwrap.dedent(text))
            self.paths.append(path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.directory.cleanup()


def generate(files):
    with DescriptionFiles(files) as tree:
        return render(load(tree.paths))


class MalformedDescriptions(unittest.TestCase):
    """Each fault stops the generator with the file and line that hold it."""

    CASES = [
        # (description of Demo, line, text in the message)
        ("interface Demo 1.0\nrequest requestA(tMissing)\n", 2, "unknown type 'tMissing'"),
        ("interface Demo 1.0\nstruct tA read\n  u32 a\nstruct tA read\n  u32 b\n", 4,
         "duplicate name 'tA'"),
        ("interface Demo 1.0\nrequest requestA()\nrequest requestA()\n", 3,
         "duplicate name 'requestA'"),
        ("interface Demo 1.0\nrequest requestA()\nresponse responseA() answers requestB\n", 3,
         "answers no request"),
        ("interface Demo 1.0\nexpect requests 2\nrequest requestA()\n", 2,
         "expected 2 requests, the description declares 1"),
        ("interface Demo 1.0\nstruct tA read\n  u32 a\nrequest requestA(tA)\n", 4,
         "needs a writer of 'tA'"),
        ("interface Demo 1.0\nenum eA write\nresponse responseA(eA)\n", 3,
         "needs a reader of 'eA'"),
        ("interface Demo 1.0\nrequest requestA(u32,\n  u32\n", 2, "unclosed '('"),
        ("interface Demo 1.0\nstruct tA read\n  u8 a = 256\n", 3, "does not fit u8"),
        ("interface Demo 1.0\nstruct tA read\n  string a = 1\n", 3, "takes no default"),
        ("interface Demo 1.0\nenum eA read\n  ONE = 1\n  UNO = 1\n", 4, "value 1 is also 'ONE'"),
        ("interface Demo 1.0\nuses Nowhere\n", 2, "unknown namespace 'Nowhere'"),
        ("interface Demo 1.0\nrequest requestA(Other::tA)\n", 2, "not in this description's"),
        ("interface Demo\n", 1, "interface is 'interface NAME MAJOR.MINOR'"),
        ("interface Other 1.0\n", 1, "must be described in Other.xpb"),
        ("interface Demo 1.0\nresponse answerA()\n", 2, "must begin with 'response'"),
        ("interface Demo 1.0\n  u32 a\n", 2, "indented line outside"),
        ("interface Demo 1.0\nstruct tA read\n  tA inner\n", 3, "contains itself"),
        ("interface Demo 1.0\nlist LA u32 read sometimes\n", 2, "unknown word 'sometimes'"),
        ("typeset Demo\nrequest requestA()\n", 2, "a type set has no requests"),
        ("interface Demo 1.0\nmap MA buffer u32 read\n", 2, "a map key is"),
        ("interface Demo 1.0\nrequest requestA(u32 stream)\n", 2, "reserved word"),
        ("interface Demo 1.0\nstruct tA read\n  u32 class\n", 3, "reserved word"),
        ("interface Demo 1.0\nenum UpdateIdEnum read\n", 2, "name of the generated namespace"),
        ("interface Demo 1.0\nattribute a u32\nattribute a u16\n", 3,
         "duplicate name 'onAUpdate'"),
        ("interface Demo 1.0\nexpect enumerations 1 records 0\nenum eA read\n"
         "struct tA read\n  u32 a\n", 2, "expected 0 records, the description declares 1"),
        ("typeset Demo\nexpect lists 2\nlist LA u32 read\n", 2,
         "expected 2 lists, the description declares 1"),
        ("interface Demo 1.0\nrequest requestA()\nresponse responseA() answers requestA\n"
         "response responseB()\n  answers requestA\n", 5,
         "'requestA' is already answered by 'responseA'"),
        ("interface Demo 1.0\nrequest requestA()\nresponse responseA()\n  requestA\n", 4,
         "continues 'answers'"),
        ("typeset Demo\nfailure i32\n", 2, "a type set has no failures"),
        ("interface Demo 1.0\nfailure string\n", 2, "a failure carries an integer"),
        ("interface Demo 1.0\nfailure i32\nfailure u16\n", 3, "'failure' is given twice"),
    ]

    def test_each_fault_names_its_file_and_line(self):
        for text, line, fragment in self.CASES:
            with self.subTest(text=text):
                with DescriptionFiles({"browser/Demo.xpb": text}) as tree:
                    with self.assertRaises(DescriptionError) as caught:
                        render(load(tree.paths))
                message = str(caught.exception)
                self.assertIn("Demo.xpb:%d: error:" % line, message)
                self.assertIn(fragment, message)

    def test_two_readers_of_one_received_type_need_a_chain_mark(self):
        files = {
            "browser/Demo.xpb": "interface Demo 1.0\nlist LA string read\n"
                                "response responseA(LA)\n",
            "vehicle/Other.xpb": "typeset Other\nlist LB string read\n",
        }
        with self.assertRaises(DescriptionError) as caught:
            generate(files)
        self.assertIn("Demo.xpb:3: error: TKXVector<CKXString> has several readers",
                      str(caught.exception))
        files["vehicle/Other.xpb"] = "typeset Other\nlist LB string read chain\n"
        rendered = generate(files)
        # The one chain reader lives with its owner, and the user includes that header.
        self.assertIn("TXPBValueReader<TKXVector<CKXString>>",
                      rendered["interfaces/vehicle/Other.h"])
        self.assertNotIn("TXPBValueReader<TKXVector<CKXString>>",
                         rendered["interfaces/browser/Demo.h"])
        self.assertIn('#include "interfaces/vehicle/Other.h"',
                      rendered["interfaces/browser/Demo.h"])

    def test_two_chain_marks_for_one_type_are_refused_at_the_second(self):
        files = {
            "browser/Demo.xpb": "interface Demo 1.0\nlist LA string read chain\n",
            "vehicle/Other.xpb": "typeset Other\n\nlist LB string read chain\n",
        }
        with DescriptionFiles(files) as tree:
            with self.assertRaises(DescriptionError) as caught:
                render(load(tree.paths))
        message = str(caught.exception)
        self.assertRegex(message, r"Other\.xpb:3: error: 'LB' and .*Demo\.xpb:2 both claim the "
                                  r"chain reader of TKXVector<CKXString>")

    def test_command_line_reports_and_writes_nothing(self):
        with DescriptionFiles({"browser/Demo.xpb": "interface Demo 1.0\nrequest requestA(x)\n"}) \
                as tree, tempfile.TemporaryDirectory() as out:
            result = subprocess.run(
                [sys.executable, os.path.join(os.path.dirname(HERE), "xpbgen.py"), "--out", out]
                + tree.paths, capture_output=True, text=True)
            self.assertEqual(result.returncode, 1)
            self.assertRegex(result.stderr, r"Demo\.xpb:2: error: unknown type 'x'")
            self.assertEqual(os.listdir(out), [])


class RealDescriptions(unittest.TestCase):
    """The descriptions of the build, read together as the build reads them."""

    @classmethod
    def setUpClass(cls):
        root = os.path.join(HERE, "..", "..", "..", "interfaces")
        paths = []
        for folder in ("browser", "vehicle"):
            directory = os.path.join(root, folder)
            paths += [os.path.join(directory, name) for name in sorted(os.listdir(directory))
                      if name.endswith(".xpb")]
        cls.descriptions = load(paths)
        cls.rendered = render(cls.descriptions, reader_table=True)

    def test_each_list_type_of_a_basic_element_has_its_chain_reader(self):
        owners = {}
        for desc in self.descriptions:
            for decl in desc.types:
                if decl.chain and decl.kind == "list" and decl.element.basic is not None:
                    owners[decl.element.basic] = "%s::%s" % (desc.name, decl.name)
        self.assertEqual(owners.get("string"), "DMMQLMAuxiliaryInputTypes::TStringVector")
        self.assertEqual(owners.get("u8"), "DConnTRVFennick::TServices")
        self.assertEqual(owners.get("i32"), "DMMQLMAuxiliaryInputTypes::TPosList")

    def test_the_other_string_lists_keep_their_own_readers(self):
        for header, reader in (("browser/DSCPBrowser.h", "XPBReadCKXStringVector_t"),
                               ("vehicle/DMMQLMAuxiliaryInputTypes.h", "XPBReadTObjectIDList"),
                               ("vehicle/UssoTypes.h", "XPBReadSLastUserNames")):
            text = self.rendered["interfaces/" + header]
            self.assertIn("void %s(" % reader, text)
        self.assertNotIn("TXPBValueReader<TKXVector<CKXString>>",
                         self.rendered["interfaces/browser/DSCPBrowser.h"])

    def test_only_the_download_manager_reads_a_failure_value(self):
        readers = [desc.name for desc in self.descriptions if desc.failure is not None]
        self.assertEqual(readers, ["DConnTRVDUMM"])

    def test_every_music_request_has_one_answer(self):
        codec = self.rendered["interfaces/vehicle/DMMQLMAuxiliaryInputServiceCodec.cpp"]
        table = codec[codec.index("kAnswers[]"):codec.index("};", codec.index("kAnswers[]"))]
        entries = [line for line in table.splitlines() if "//" in line]
        self.assertEqual(len(entries), 44)
        self.assertNotIn("NO_ANSWER", table)
        self.assertEqual(len([e for e in entries if "0x80000004u" in e]), 26)

    def test_the_reader_table_names_every_public_reader(self):
        table = self.rendered["interfaces/XPBPublicReaders.cpp"]
        for reader in ("DConnTRVFennick::XPBReadTGpsRawData", "DConnTRVFennick::XPBReadTServices",
                       "DMMQLMAuxiliaryInputTypes::XPBReadTChannelItemListList",
                       "UssoTypes::XPBReadSLastUserNames", "SPTavik::XPBReadETavikAppState",
                       "DSCPBrowser::XPBReadCKXStringVector_t"):
            self.assertIn("\"%s\"" % reader, table)
        self.assertNotIn("XPBReadTRadioStation\"", table)


class DerivedCode(unittest.TestCase):
    def setUp(self):
        self.rendered = generate({"vehicle/Shared.xpb": TYPES, "browser/Demo.xpb": GOOD})
        self.header = self.rendered["interfaces/browser/Demo.h"]
        self.proxy = self.rendered["interfaces/browser/CDemoXPBProxy.h"]

    def test_ids_follow_declaration_order_per_range(self):
        for line in ("UPD_ID_requestFirst = 0x00000000u", "UPD_ID_requestSecond = 0x00000001u",
                     "UPD_ID_informationStarted = 0x80000000u",
                     "UPD_ID_responseFirst = 0x80000001u", "UPD_ID_lowerCase = 0xC0000000u",
                     "UPD_ID_implVersion = 0xFFFFFFFEu"):
            self.assertIn(line, self.header)

    def test_proxy_slot_order_and_parameter_passing(self):
        order = ["getUpdateIDString", "componentConnected", "componentDisconnected",
                 "processInternalEvent", "void processResponse(",
                 "virtual void onLowerCaseUpdate(unsigned short value, XPB::DataStateType state)",
                 "virtual int requestFirst(unsigned int id, TKXVector<Shared::tItem> const& items)",
                 "virtual void requestFirstFailed(XPB::ResultType result)",
                 "virtual int requestSecond()", "virtual void requestSecondFailed",
                 "virtual void responseInvalid(Demo::UpdateIdEnum updateId)",
                 "virtual void informationStarted(bool arg1)",
                 "virtual void responseFirst(Shared::tItem const& item)"]
        positions = [self.proxy.index(text) for text in order]
        self.assertEqual(positions, sorted(positions))

    def test_each_receive_member_has_an_update_trait_and_no_request_has_one(self):
        traits = self.proxy[self.proxy.index("class CDemoXPBProxy"):]
        for member, id_name, kind in (
                ("informationStarted", "UPD_ID_informationStarted", "UPDATE_INFORMATION"),
                ("responseFirst", "UPD_ID_responseFirst", "UPDATE_RESPONSE"),
                ("onLowerCaseUpdate", "UPD_ID_lowerCase", "UPDATE_ATTRIBUTE")):
            self.assertIn("struct TXPBUpdate<&CDemoXPBProxy::%s> {\n"
                          "  static constexpr unsigned int id = Demo::%s;\n"
                          "  static constexpr XPBWire::eUpdateKind kind = XPBWire::%s;\n};"
                          % (member, id_name, kind), traits)
        self.assertEqual(traits.count("struct TXPBUpdate<"), 3)
        self.assertIn('#include "common/XPB/wire/TXPBUpdate.h"', self.proxy)

    def test_a_type_set_has_no_proxy_and_no_update_ids(self):
        self.assertNotIn("interfaces/vehicle/CSharedXPBProxy.h", self.rendered)
        shared = self.rendered["interfaces/vehicle/Shared.h"]
        self.assertNotIn("UpdateIdEnum", shared)
        self.assertNotIn("SERVICE_NAME", shared)
        self.assertIn("constexpr int MINOR_VERSION = 1;", shared)

    def test_value_fields_lower_the_leading_capital_or_capitals(self):
        cases = {"SpeedIndicator": "speedIndicator", "serviceInquiry": "serviceInquiry",
                 "ACL": "acl", "VP": "vp", "PIAUploadProfileState": "piaUploadProfileState",
                 "MBProvVersionDAS": "mbProvVersionDAS", "TopURLs": "topURLs",
                 "Atr_To_HMI_ExitBrowser": "atr_To_HMI_ExitBrowser",
                 "mStdTelNumber": "mStdTelNumber"}
        for name, field in cases.items():
            with self.subTest(name):
                self.assertEqual(emit_values.value_field(name), field)

    def test_values_cover_every_attribute_and_set_only_scalars(self):
        header = self.rendered["interfaces/browser/DemoValues.h"]
        source = self.rendered["interfaces/browser/DemoValues.cpp"]
        self.assertIn("static constexpr unsigned int REQUEST_COUNT = 2u;", header)
        self.assertIn("static constexpr unsigned int ATTRIBUTE_COUNT = 1u;", header)
        self.assertIn("unsigned short lowerCase{};", header)
        self.assertIn("case Demo::UPD_ID_lowerCase:\n      return visit(values.lowerCase);",
                      header)
        self.assertIn("DemoServiceCodec::writeAttributeLowerCase(stream, values.lowerCase);",
                      source)
        self.assertIn("values.lowerCase = static_cast<unsigned short>(value);", source)
        shared = self.rendered["interfaces/vehicle/SharedValues.h"]
        self.assertIn("bool visitFields(tItem& value, TVisit& visit)", shared)
        self.assertNotIn("SAttributes", shared)

    def test_the_service_codec_answers_each_request_or_none(self):
        codec = self.rendered["interfaces/browser/DemoServiceCodec.cpp"]
        self.assertIn("0x80000001u,  // requestFirst", codec)
        self.assertIn("NO_ANSWER,  // requestSecond", codec)
        self.assertIn("return requestId < 2u ? kAnswers[requestId] : NO_ANSWER;", codec)

    def test_only_a_declared_failure_value_is_read_from_a_failure(self):
        source = generate({"browser/Demo.xpb": "interface Demo 1.0\nfailure i32\n"
                                               "request requestA()\n"})
        self.assertIn("  XPBWire::readBasic<int>(stream, mFailureValue);",
                      source["interfaces/browser/CDemoXPBProxy.cpp"])
        self.assertIn("  int mFailureValue{};", source["interfaces/browser/CDemoXPBProxy.h"])
        self.assertIn("void CDemoXPBProxy::readErrorEnumerator(CXPBIStream&) {}",
                      self.rendered["interfaces/browser/CDemoXPBProxy.cpp"])
        self.assertNotIn("mFailureValue", self.proxy)

    def test_serialisers_exist_only_in_the_declared_directions(self):
        text = generate({"browser/Demo.xpb": "interface Demo 1.0\nenum eA read\n"
                                             "response responseA(eA)\n"})["interfaces/browser/Demo.h"]
        self.assertIn("void XPBReadEA(", text)
        self.assertNotIn("XPBWriteEA", text)


if __name__ == "__main__":
    unittest.main()
