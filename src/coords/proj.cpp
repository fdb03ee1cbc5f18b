#include "coords/proj.hpp"

#include "base/fixfmt.hpp"
#include "common/strings.hpp"

namespace tav {

void proj_default(ProjRec& rec) {
  rec.hdatum = 2;   // LOCAL
  rec.hproj = 22;   // LOCAL
  rec.hunits = 2;   // METERS
  rec.vdatum = 9;   // LOCAL
  rec.vunits = 2;   // METERS
  rec.voffset = 0.0f;
}

void spcs_zone_code(std::string_view name, std::string& code) {
  std::string work(name.substr(0, std::min<std::size_t>(name.size(), 100)));
  underscore2blank(work);
  uppercase(work);
  work = rtrim(work);
  if (work.empty()) return;  // an empty name matches no zone
  for (int row = 1; row <= spcs_zone_count(); ++row) {
    const SpcsZoneName& z = spcs_zone_name(row);
    if (z.name == work) {
      code = std::string(z.code);
      return;
    }
  }
}

}  // namespace tav
