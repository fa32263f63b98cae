// Library start and end of kwrndplug. The COM entry points arrive with the rendering plug-in.
