#pragma once
// While one lives, the sums per nominal account (`ergebnisJeSachkonto`) read for a club-year
// are kept and handed out again as long as the connection wrote nothing and no other one
// committed in between: the year-end pack's tax sections ask for the same year's sums one
// after the other, and each reading is a pass over the whole year.

namespace zv::berichte {

class Ergebnisspeicher {
 public:
  Ergebnisspeicher();
  ~Ergebnisspeicher();
  Ergebnisspeicher(const Ergebnisspeicher&) = delete;
  Ergebnisspeicher& operator=(const Ergebnisspeicher&) = delete;

 private:
  Ergebnisspeicher* m_vorher;
};

}  // namespace zv::berichte
