# The use ray operates objective items directly, and pick-ups find the player through the main camera's
# controller.
fieldops_link(fieldops_interaction fieldops_missions fieldops_view)
