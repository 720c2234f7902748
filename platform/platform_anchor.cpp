namespace platform_anchor {}
