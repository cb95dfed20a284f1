// The report library gets its page layout and exporters with the reports.
namespace zv::report {
int version() { return 1; }
}
