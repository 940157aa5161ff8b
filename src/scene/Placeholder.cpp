namespace zest {}
