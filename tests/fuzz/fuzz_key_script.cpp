// Fuzz target: a key script of any bytes. It parses into keys and directives of the forms
// the headless host plays, or into one fault with a position inside the text.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "host/key_script.h"

void keth::fuzz::FuzzOne(Input& in) {
  const std::string text = in.Rest();
  const KeyScript script = ParseKeyScript(text);
  if (script.error) {
    Check(script.error->line >= 1 && script.error->column >= 1, "a fault has a position");
    Check(!DescribeScriptError(*script.error).empty(), "a fault is described");
    return;
  }
  for (const ScriptItem& item : script.items) {
    switch (item.kind) {
      case ScriptItem::Kind::Key:
        Check(item.text.size() == 1 || (item.text.size() == 2 && item.text[0] == '\0'),
              "a key is one character or NUL and a scan code");
        break;
      case ScriptItem::Kind::Shot:
        Check(!item.text.empty(), "a picture has a path");
        break;
      case ScriptItem::Kind::Wait:
        Check(item.milliseconds >= 0, "a wait is not negative");
        break;
      case ScriptItem::Kind::Ahead:
        break;
    }
  }
}
