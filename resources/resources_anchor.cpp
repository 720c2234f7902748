// The resource library needs one source of its own; the pictures and SQL files are its content.
namespace telvo_resources_anchor {}
