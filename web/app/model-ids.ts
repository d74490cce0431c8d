// The model identifiers the program itself names; every other model comes from the service's list.

// The image-creation model: reached through the composer's image switch, never picked.
export const imageModelId = 'vebo/dravio-1';

// The choice that leaves the model to the service.
export const autoModelId = 'auto';
