#include "dredging/dredge_vars.hpp"

#include "base/fixfmt.hpp"
#include "common/diag.hpp"
#include "dredging/dredge_cards.hpp"

namespace tav {

DredgeVars dredge;

void dredge_default() {
  DredgeVars::Settings& s = dredge.settings;
  s.on = false;
  s.nops = 0;
  dredge_card_defaults();
}

void dredge_grow_ops() {
  DredgeVars::Settings& s = dredge.settings;
  // The records read so far keep all their arrays; the new one takes the defaults and holds
  // one placement area with its defaults.
  dredge_grow(s.op, s.nops);
  DredgeOpRec& op = s.op(s.nops);
  op = DredgeOpRec();
  op.pa.resize(1);
  s.npa_read = 0;
  console_free("ndredge_operations = " + fmt_i(s.nops, 12));
}

void dredge_dealloc() { dredge = DredgeVars(); }

}  // namespace tav
