"""tools/check-layering on small trees of its own: the circles it must name and the includes it
must not count."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-layering")


def run_on(files):
    """Writes the files into a fresh tree (not a git work tree) and runs the check over it."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stderr


class CheckLayering(unittest.TestCase):
    def test_circles_are_named_with_the_includes_that_make_them(self):
        cases = [
            (
                "two folders",
                {
                    "a/CMakeLists.txt": "",
                    "b/CMakeLists.txt": "",
                    "a/x.h": '#include "b/y.h"\n',
                    "b/y.h": '// first\n#include "a/x.h"\n',
                },
                ["a -> b -> a", "a/x.h:1 includes b/y.h", "b/y.h:2 includes a/x.h"],
            ),
            (
                "three folders round a circle",
                {
                    "a/x.h": '#include "b/y.h"\n',
                    "b/y.h": '#include "c/z.h"\n',
                    "c/z.h": '#include <a/x.h>\n',
                },
                ["a -> b -> c -> a", "c/z.h:1 includes a/x.h"],
            ),
            (
                "modules through their include and src folders",
                {
                    "m/CMakeLists.txt": "",
                    "n/CMakeLists.txt": "",
                    "m/include/m.h": "#pragma once\n",
                    "m/src/impl.cpp": '#include "m.h"\n#include "n.h"\n',
                    "n/include/n.h": "#pragma once\n",
                    "n/src/impl.cpp": '#include "n.h"\n#include "m.h"\n',
                },
                ["m -> n -> m", "m/src/impl.cpp:2 includes n/include/n.h"],
            ),
            (
                "a header midl writes belongs to its .odl's folder",
                {
                    "g/CMakeLists.txt": "kodrin_typelib(g_tlb lib.odl ${X}/lib.tlb\n  HEADER ${X}/lib_tlb.h)\n",
                    "g/lib.odl": "",
                    "g/user.cpp": '#include "h/h.h"\n',
                    "h/h.h": '#include "lib_tlb.h"\n',
                },
                ["g -> h -> g", "h/h.h:1 includes g/lib.odl"],
            ),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                status, messages = run_on(files)
                self.assertEqual(status, 1, messages)
                for text in expected:
                    self.assertIn(text, messages)

    def test_trees_without_circles_pass(self):
        cases = [
            (
                "one way",
                {"a/x.h": '#include "b/y.h"\n', "b/y.h": "#pragma once\n"},
            ),
            (
                "includes in comments and strings",
                {
                    "a/x.h": '#include "b/y.h"\n',
                    "b/y.h": """\
                        // #include "a/x.h"
                        /* #include "a/x.h"
                        #include "a/x.h" */
                        const char* text = "#include \\"a/x.h\\"";
                        const char* raw = R"(
                        #include "a/x.h"
                        )";
                        const char quote = '"';
                        int n = 1'000;
                    """,
                },
            ),
            (
                "the umbrella and the modules it gathers",
                {
                    "platform/include/windows.h": '#include "winbase.h"\n',
                    "platform/kernel32/CMakeLists.txt": "",
                    "platform/kernel32/include/winbase.h": '#include "windows.h"\n',
                    "platform/user32/CMakeLists.txt": "",
                    "platform/user32/include/winuser.h": '#include "windows.h"\n',
                    "platform/include/more.h": '#include "winuser.h"\n',
                },
            ),
            (
                "a module's tests above it and above the test support that uses it",
                {
                    "m/CMakeLists.txt": "",
                    "m/include/m.h": "#pragma once\n",
                    "m/tests/m_test.cpp": '#include "m.h"\n#include "support.h"\n',
                    "support/CMakeLists.txt": "",
                    "support/include/support.h": '#include "m.h"\n',
                },
            ),
        ]
        for name, files in cases:
            with self.subTest(name):
                status, messages = run_on(files)
                self.assertEqual(status, 0, messages)
                self.assertEqual(messages, "")


if __name__ == "__main__":
    unittest.main()
