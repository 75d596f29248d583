// Keeps the library non-empty until its first unit lands; removed then.
namespace {
[[maybe_unused]] const int pvAppLogicPlaceholder = 0;
}
